#pragma once
// The framework's exception: an error id (512..585), a trace of the locations it passed (newest
// first, one per line), a message from the thrower and an inner description.
#include "implementation/dtmbaselibrary/IBaseExceptionAdapter.h"
#include "platform/com/BstrT.h"
#include "platform/com/ComError.h"
#include "platform/com/Guid.h"

#include <cstdint>
#include <exception>

class CBaseException {
public:
    // Not set: id 512 and empty texts.
    CBaseException();
    // The form of every framework throw.
    CBaseException(const _bstr_t& location, std::uint16_t errorId, const _bstr_t& message);
    // Id 512; the description is the system's text of the Win32 error code.
    CBaseException(const _bstr_t& location, const _bstr_t& message, DWORD win32Error);
    // Id 512 with a caught text as the description.
    CBaseException(const _bstr_t& location, const _bstr_t& caughtText, const _bstr_t& message);
    // Id 549; the message is the COM error's report.
    CBaseException(const _bstr_t& location, const _com_error& caught);
    // Id 550; the message is what().
    CBaseException(const _bstr_t& location, const std::exception& caught);
    // The adapter's code and description; the trace is the location and a line feed.
    CBaseException(const _bstr_t& location, const IBaseExceptionAdapter& caught);
    // The caught exception with the location added on top of its trace.
    CBaseException(const CBaseException& caught, const _bstr_t& location);

    CBaseException(const CBaseException& other);
    CBaseException& operator=(const CBaseException& other);
    virtual ~CBaseException() = default;

    // For id 512 the inner description; otherwise the language text "ERROR_TEXT_<id>" when the
    // language table has it, else the default English text of the id.
    virtual _bstr_t GetDescription() const;
    // Adds the location to the trace and throws a copy.
    [[noreturn]] virtual void Raise(const _bstr_t& location);

    // trace = location + line feed + trace.
    void AddLocation(const _bstr_t& location);
    // The trace.
    _bstr_t GetLocation() const { return trace_; }
    _bstr_t GetMessage() const { return message_; }
    std::uint16_t GetErrorId() const { return errorId_; }
    bool IsSet() const { return set_; }

    // 0x80040000 + id. Publishes the thread's COM error object first (interface id, the class's
    // ProgID as source when it has one, GetDescription); without an error object the result is the same.
    HRESULT SetErrorInfo(REFCLSID classId, REFIID interfaceId) const;

private:
    _bstr_t location_;
    _bstr_t trace_;
    _bstr_t message_;
    _bstr_t description_;
    std::uint16_t errorId_ = 512;
    bool set_ = false;
};

// The HRESULT of a framework error id.
constexpr HRESULT FrameworkErrorResult(std::uint16_t errorId)
{
    return static_cast<HRESULT>(0x80040000u + errorId);
}

// "Report:\nDescription: ...\nError Message: ...\nSource: ...\n" of a caught COM error.
_bstr_t FormatComErrorReport(const _com_error& error);
