#pragma once
// The DTM base's administration of its channels, as the framework's documents see it.
#include "platform/com/ComPtr.h"
#include "platform/fdt/IDtmChannel.h"

class IChannelAdministration {
public:
    virtual ~IChannelAdministration() = default;
    // The DTM's channel collection (a count and the channels by index counted from 1); null when
    // the DTM has none.
    virtual com::ComPtr<IFdtChannelCollection> GetChannels() = 0;
};
