#pragma once
// The DOM layer reports a failed call with msxml::XmlError; the framework speaks COM errors
// (_com_error with the call's HRESULT), which its call guard knows how to turn into answers.
#include "platform/com/ComError.h"
#include "platform/msxml/XmlError.h"

#include <string>
#include <utility>

// Throws _com_error(hr) whose error object describes the failure, so the guard's COM error
// report names what went wrong.
[[noreturn]] void RaiseXmlComError(HRESULT hr, const std::string& reason);

// Runs one DOM operation; an XmlError leaves as the matching _com_error.
template <class Operation>
decltype(auto) XmlCall(Operation&& operation)
{
    try {
        return std::forward<Operation>(operation)();
    } catch (const msxml::XmlError& error) {
        RaiseXmlComError(static_cast<HRESULT>(error.code()), error.what());
    }
}
