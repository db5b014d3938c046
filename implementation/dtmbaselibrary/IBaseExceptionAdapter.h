#pragma once
// The abstract exception class the DTM library exports, through which code outside the framework
// throws errors into the DTM. Nothing here derives from it; every call guard catches it.
#include "platform/com/BstrT.h"

#include <cstdint>

class IBaseExceptionAdapter {
public:
    IBaseExceptionAdapter() = default;
    // Copying copies nothing but the type.
    IBaseExceptionAdapter(const IBaseExceptionAdapter&) {}
    IBaseExceptionAdapter& operator=(const IBaseExceptionAdapter&) { return *this; }
    virtual ~IBaseExceptionAdapter() = default;

    // A framework error id (512..585).
    virtual std::uint16_t GetErrorCode() const = 0;
    // Kept for the exported layout; no part of the system calls it.
    virtual _bstr_t Reserved() const = 0;
    virtual _bstr_t GetLocation() const = 0;
    virtual _bstr_t GetDescription() const = 0;
};
