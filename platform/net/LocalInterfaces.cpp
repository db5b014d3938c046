/*
 * Builds one record per interface name from the system's flat list, in which an interface can show
 * up once for each of its addresses. IPv4 entries create the records; packet entries, matched by
 * name, only fill in the hardware address. An interface without IPv4 therefore stays out of the
 * result.
 */
#include "platform/net/LocalInterfaces.h"

#include <algorithm>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

namespace net {

std::vector<LocalInterface> listLocalInterfaces(bool includeLoopback)
{
    std::vector<LocalInterface> list;
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0)
        return list;
    // The first pass collects the IPv4 addresses in list order, the second adds hardware addresses.
    for (const ifaddrs* entry = all; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_name)
            continue;
        const bool loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        if (loopback && !includeLoopback)
            continue;
        const std::string name = entry->ifa_name;
        // A further IPv4 address under the same name is skipped, so the first one listed stays.
        if (std::any_of(list.begin(), list.end(), [&](const LocalInterface& known) { return known.name == name; }))
            continue;
        LocalInterface item;
        item.name = name;
        item.index = if_nametoindex(entry->ifa_name);
        item.address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
        if (entry->ifa_netmask && entry->ifa_netmask->sa_family == AF_INET)
            item.netmask = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr);
        item.up = (entry->ifa_flags & IFF_UP) != 0;
        item.loopback = loopback;
        list.push_back(item);
    }
    // Needs the finished list, since a packet entry may come before the IPv4 entry of its
    // interface.
    for (const ifaddrs* entry = all; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || !entry->ifa_name)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        // The field holds exactly 6 bytes; with another length hasHardwareAddress stays false.
        if (link->sll_halen != 6)
            continue;
        for (LocalInterface& item : list) {
            if (item.name == entry->ifa_name) {
                std::copy(link->sll_addr, link->sll_addr + 6, item.hardwareAddress.begin());
                item.hasHardwareAddress = true;
            }
        }
    }
    // Names and addresses have been copied out, so nothing in list points into the freed memory.
    freeifaddrs(all);
    return list;
}

} // namespace net
