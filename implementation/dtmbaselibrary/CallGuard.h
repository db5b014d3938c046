#pragma once
// The call guard: no exception leaves a COM method, a job body or an operation that must not pass a
// raw exception on. Whatever the guarded work throws is taken by six handlers in a fixed order
// (CBaseException, _com_error, a thrown _bstr_t text, std::exception, IBaseExceptionAdapter, anything
// else) and, by the guard's form, logged, converted to a CBaseException and thrown on, or converted
// and kept for the operation's own answer.
//
// Macro form, for bodies that return from inside the guarded block:
//
//     HRESULT CChannel::GetChannelPath(BSTR* path)
//     {
//         if (path == nullptr)
//             return E_POINTER;
//         *path = nullptr;
//         DTM_TRY {
//             ...
//         }
//         DTM_CATCH_LOG(tag, "CChannel::GetChannelPath")
//         return S_OK;
//     }
//
//     DTM_TRY { ... } DTM_CATCH_RETHROW("CXMLUtilities::GetNodeValue")
//
//     CBaseException kept;
//     DTM_TRY { ... } DTM_CATCH_KEEP(kept, "CDTMBase::_Verify")
//     if (kept.IsSet())
//         return AnswerWithErrorInfo(kept, tag);
//
// Function form: GuardLogging, GuardRethrowing and GuardKeeping run a callable.
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/Location.h"

#include <utility>

// Only inside a catch handler. The exception being handled, converted as the rethrowing guard
// throws it on: a CBaseException with the location added on top of its trace; a _com_error as 549;
// a text as 512 with the text as description; a std::exception as 550; an IBaseExceptionAdapter with
// its code; anything else as 516 with an empty message.
CBaseException ConvertCaughtException(const _bstr_t& location);
CBaseException ConvertCaughtException(const CallSite& site);

// Only inside a catch handler. Writes the logging guard's error entry for the exception being
// handled (level 1 through GetLogger().Log).
void LogCaughtException(const _bstr_t& component, const _bstr_t& location);
void LogCaughtException(const _bstr_t& component, const CallSite& site);

// A level-1 entry for a framework exception: its trace, GetDescription and its message.
void LogException(const _bstr_t& component, const CBaseException& exception);

// A kept exception's answer in a method that publishes COM error information: logs it and returns
// SetErrorInfo(GUID_NULL, GUID_NULL), that is 0x80040000 + id.
HRESULT AnswerWithErrorInfo(const CBaseException& kept, const _bstr_t& component);

// A kept exception's answer in a communication job: for error 563 the message is the prepared
// CommunicationError document and is answered unchanged; for any other error the exception is
// logged and the answer is an "unknownError" CommunicationError document with the DTM's tag.
_bstr_t AnswerWithCommunicationError(const CBaseException& kept, const _bstr_t& tag);

// Runs the work; on failure logs the entry and returns false.
template <class Work>
bool GuardLogging(const _bstr_t& component, const CallSite& site, Work&& work)
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (...) {
        LogCaughtException(component, site);
    }
    return false;
}

// Runs the work and returns its result; every failure leaves as a CBaseException with this location
// on top of its trace.
template <class Work>
decltype(auto) GuardRethrowing(const CallSite& site, Work&& work)
{
    try {
        return std::forward<Work>(work)();
    } catch (...) {
        throw ConvertCaughtException(site);
    }
}

// Runs the work; returns the kept exception, not set when the work raised nothing.
template <class Work>
CBaseException GuardKeeping(const CallSite& site, Work&& work)
{
    CBaseException kept;
    try {
        std::forward<Work>(work)();
    } catch (...) {
        kept = ConvertCaughtException(site);
    }
    return kept;
}

#define DTM_TRY try
#define DTM_CATCH_LOG(component, method)                                                                  \
    catch (...)                                                                                          \
    {                                                                                                    \
        ::LogCaughtException((component), DTM_CALL_SITE(method));                                        \
    }
#define DTM_CATCH_RETHROW(method)                                                                         \
    catch (...)                                                                                          \
    {                                                                                                    \
        throw ::ConvertCaughtException(DTM_CALL_SITE(method));                                           \
    }
#define DTM_CATCH_KEEP(kept, method)                                                                      \
    catch (...)                                                                                          \
    {                                                                                                    \
        (kept) = ::ConvertCaughtException(DTM_CALL_SITE(method));                                        \
    }
