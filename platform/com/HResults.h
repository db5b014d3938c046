/*
 * Defines the 32-bit result codes that the COM functions return, and the helpers that test, build
 * and split them. A code packs three parts: bit 31 is the severity, the bits from 16 up name the
 * facility, and the low 16 bits hold the code itself. Since the severity is also the sign bit,
 * success and failure are told apart by sign alone. The constants are grouped roughly by facility
 * and subject, and MAKE_HRESULT can rebuild any of them from its parts.
 */
#pragma once
// Result codes with the values the original platform gives them; callers and stored error answers
// compare against these numbers, so they must not change.
#include "platform/com/WinTypes.h"

// The failure values exceed the largest signed 32-bit number, so they are written unsigned and
// converted here; 0x80004005 turns into a negative HRESULT, which is what FAILED looks for.
constexpr HRESULT makeHresultValue(std::uint32_t value) { return static_cast<HRESULT>(value); }

inline constexpr HRESULT S_OK = 0;
// A success code with a different answer, such as GetErrorInfo finding no error object; comparing
// with S_OK tells the two apart, SUCCEEDED does not.
inline constexpr HRESULT S_FALSE = 1;

inline constexpr HRESULT E_NOTIMPL = makeHresultValue(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = makeHresultValue(0x80004002u);
inline constexpr HRESULT E_POINTER = makeHresultValue(0x80004003u);
inline constexpr HRESULT E_ABORT = makeHresultValue(0x80004004u);
inline constexpr HRESULT E_FAIL = makeHresultValue(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = makeHresultValue(0x8000FFFFu);
// This and the next three are Win32 error numbers in facility 7: HRESULT_FROM_WIN32(5) gives
// exactly this value, and 87 (0x57) gives E_INVALIDARG.
inline constexpr HRESULT E_ACCESSDENIED = makeHresultValue(0x80070005u);
inline constexpr HRESULT E_HANDLE = makeHresultValue(0x80070006u);
inline constexpr HRESULT E_OUTOFMEMORY = makeHresultValue(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = makeHresultValue(0x80070057u);

inline constexpr HRESULT CLASS_E_NOAGGREGATION = makeHresultValue(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = makeHresultValue(0x80040111u);

inline constexpr HRESULT REGDB_E_READREGDB = makeHresultValue(0x80040150u);
inline constexpr HRESULT REGDB_E_WRITEREGDB = makeHresultValue(0x80040151u);
inline constexpr HRESULT REGDB_E_KEYMISSING = makeHresultValue(0x80040152u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = makeHresultValue(0x80040154u);
inline constexpr HRESULT REGDB_E_IIDNOTREG = makeHresultValue(0x80040155u);

inline constexpr HRESULT SELFREG_E_TYPELIB = makeHresultValue(0x80040200u);
inline constexpr HRESULT SELFREG_E_CLASS = makeHresultValue(0x80040201u);

inline constexpr HRESULT CO_E_NOTINITIALIZED = makeHresultValue(0x800401F0u);
inline constexpr HRESULT CO_E_ALREADYINITIALIZED = makeHresultValue(0x800401F1u);
inline constexpr HRESULT CO_E_CLASSSTRING = makeHresultValue(0x800401F3u);
inline constexpr HRESULT CO_E_DLLNOTFOUND = makeHresultValue(0x800401F8u);
inline constexpr HRESULT CO_E_ERRORINDLL = makeHresultValue(0x800401F9u);
inline constexpr HRESULT CO_E_OBJNOTCONNECTED = makeHresultValue(0x800401FDu);

inline constexpr HRESULT RPC_E_CHANGED_MODE = makeHresultValue(0x80010106u);
inline constexpr HRESULT RPC_E_SERVERFAULT = makeHresultValue(0x80010105u);
inline constexpr HRESULT RPC_E_DISCONNECTED = makeHresultValue(0x80010108u);
inline constexpr HRESULT RPC_E_WRONG_THREAD = makeHresultValue(0x8001010Eu);
// Despite the S in its name this value has bit 31 set, so FAILED is true for it.
inline constexpr HRESULT RPC_S_CALLPENDING = makeHresultValue(0x80010115u);

inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = makeHresultValue(0x80020001u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = makeHresultValue(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = makeHresultValue(0x80020004u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = makeHresultValue(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = makeHresultValue(0x80020006u);
inline constexpr HRESULT DISP_E_BADVARTYPE = makeHresultValue(0x80020008u);
inline constexpr HRESULT DISP_E_EXCEPTION = makeHresultValue(0x80020009u);
inline constexpr HRESULT DISP_E_OVERFLOW = makeHresultValue(0x8002000Au);
inline constexpr HRESULT DISP_E_BADINDEX = makeHresultValue(0x8002000Bu);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = makeHresultValue(0x8002000Du);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = makeHresultValue(0x8002000Eu);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = makeHresultValue(0x8002000Fu);

inline constexpr HRESULT STG_E_INVALIDFUNCTION = makeHresultValue(0x80030001u);
// Shares code 5 with E_ACCESSDENIED but sits in facility 3 instead of 7, so a comparison with one
// does not catch the other.
inline constexpr HRESULT STG_E_ACCESSDENIED = makeHresultValue(0x80030005u);
inline constexpr HRESULT STG_E_INSUFFICIENTMEMORY = makeHresultValue(0x80030008u);
inline constexpr HRESULT STG_E_INVALIDPOINTER = makeHresultValue(0x80030009u);
inline constexpr HRESULT STG_E_WRITEFAULT = makeHresultValue(0x8003001Du);
inline constexpr HRESULT STG_E_READFAULT = makeHresultValue(0x8003001Eu);
inline constexpr HRESULT STG_E_INVALIDPARAMETER = makeHresultValue(0x80030057u);
inline constexpr HRESULT STG_E_MEDIUMFULL = makeHresultValue(0x80030070u);
inline constexpr HRESULT STG_E_REVERTED = makeHresultValue(0x80030102u);

inline constexpr int SEVERITY_SUCCESS = 0;
inline constexpr int SEVERITY_ERROR = 1;
inline constexpr int FACILITY_NULL = 0;
inline constexpr int FACILITY_RPC = 1;
inline constexpr int FACILITY_DISPATCH = 2;
inline constexpr int FACILITY_STORAGE = 3;
inline constexpr int FACILITY_ITF = 4;
inline constexpr int FACILITY_WIN32 = 7;

// Any value that is not negative counts as success, S_FALSE included.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
// Severity must be 0 or 1, and the facility must stay below bit 31, since neither is masked. The
// code is cut to 16 bits so that it cannot spill into the facility. For example, 1, 7 and 5 give
// 0x80000000 | 0x00070000 | 0x0005 = 0x80070005.
constexpr HRESULT MAKE_HRESULT(int severity, int facility, unsigned code)
{
    return static_cast<HRESULT>((static_cast<std::uint32_t>(severity) << 31) |
                                (static_cast<std::uint32_t>(facility) << 16) | (code & 0xFFFFu));
}
// The low half alone does not identify an error: E_ACCESSDENIED and DISP_E_TYPEMISMATCH both give
// 5.
constexpr unsigned HRESULT_CODE(HRESULT hr) { return static_cast<std::uint32_t>(hr) & 0xFFFFu; }
// The mask drops the severity bit after the shift: for E_INVALIDARG, 0x8007 & 0x1FFF leaves 7.
constexpr int HRESULT_FACILITY(HRESULT hr) { return static_cast<int>((static_cast<std::uint32_t>(hr) >> 16) & 0x1FFFu); }
constexpr HRESULT HRESULT_FROM_WIN32(std::uint32_t error)
{
    // Zero stays S_OK, and a value that is already a failure HRESULT comes back unchanged, so
    // converting twice does no harm. Only positive numbers are wrapped: 5 becomes 0x80070005, and
    // a second pass returns that same value.
    return static_cast<HRESULT>(error) <= 0 ? static_cast<HRESULT>(error)
                                            : MAKE_HRESULT(SEVERITY_ERROR, FACILITY_WIN32, error);
}
