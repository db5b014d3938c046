#pragma once
// What the DTM base object makes for its implementation object: the channel collection.
#include "platform/com/ComPtr.h"
#include "platform/fdt/IDtmChannel.h"

class IDTMBaseCustomization {
public:
    virtual ~IDTMBaseCustomization() = default;
    // The satellite server's channel dictionary; CBaseException 534 when it cannot be made.
    virtual com::ComPtr<IFdtChannelCollection> OnCreateChannelCollection() = 0;
};
