// Feeds arbitrary datagrams through the reply parsing and the device list, the way received bytes
// reach them.
#include "discovery/core/DeviceList.h"
#include "discovery/core/ReplyParser.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > discovery::kMaxDatagram)
        return 0;
    const std::string_view datagram(reinterpret_cast<const char*>(data), size);
    const discovery::ClassifiedReply reply = discovery::ClassifyReply(datagram);
    if (reply.code == 0) {
        discovery::DiscoveredDevice device;
        discovery::DecodeDiscoverReply(reply.fields, &device);
        discovery::DecodeIpChangeReply(reply.fields);
        discovery::DecodeNameChangeReply(reply.fields);
    }
    static discovery::ChangeRequestLedger ledger;
    static discovery::ReplyMemory memory;
    static discovery::DeviceList list(ledger, memory);
    // Every change reply counts as asked for, so the update paths run too.
    if (reply.code == 0 && !reply.fields.empty()) {
        ledger.Record(discovery::ChangeKind::IpSettings, reply.fields[0]);
        ledger.Record(discovery::ChangeKind::Name, reply.fields[0]);
    }
    list.HandleReply(datagram);
    if (list.Rows().size() > 64)
        list.Clear();
    return 0;
}
