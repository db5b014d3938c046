#pragma once
// The frame application's container services as the DTM base offers them to the framework: other
// DTMs of the topology obtained and given back by their system tags.
#include "platform/com/BstrT.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"

class IContainerServices {
public:
    virtual ~IContainerServices() = default;
    // The DTM of that system tag as the frame hands it out; empty when the frame has none. Every
    // DTM obtained is given back with ReleaseDTMForSystemTag.
    virtual com::ComPtr<IUnknown> GetDTMForSystemTag(const _bstr_t& systemTag) = 0;
    // True when the frame took the DTM back.
    virtual bool ReleaseDTMForSystemTag(const _bstr_t& systemTag) = 0;
};
