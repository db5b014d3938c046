#pragma once
// The DTM base's administration of its channels: the channel collection (the satellite server's
// channel dictionary), channels added to it under their names, and new channel objects.
#include "platform/com/BstrT.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/IDtmChannel.h"

class CDTMBase;
class CChannelCallbackBase;
class IJobHandlerBase;
class IFdtChannel;

class IChannelAdministration {
public:
    virtual ~IChannelAdministration() = default;
    // Gives the channel its id (the name) and adds it to the collection under the name; nothing
    // when the collection cannot be edited.
    virtual void AddChannel(const _bstr_t& name, IUnknown* channel) = 0;
    // A new channel object initialised with the five values, as IFdtChannel; `channel` stays null
    // when none can be made. A failing query other than E_NOINTERFACE leaves as a COM error.
    virtual void CreateChannel(IFdtChannel** channel, long properties, CDTMBase* dtmBase, IJobHandlerBase* jobHandler,
                               CChannelCallbackBase* callback, long jobHandlerArgument) = 0;
    // The channel collection (a count and the channels by index counted from 1 or by name) with a
    // reference for the caller; null when the DTM has none.
    virtual com::ComPtr<IFdtChannelCollection> GetChannelCollection() = 0;
    virtual void RemoveAllChannels() = 0;
    // The collection, as the DTM's documents ask for it.
    virtual com::ComPtr<IFdtChannelCollection> GetChannels() { return GetChannelCollection(); }
};
