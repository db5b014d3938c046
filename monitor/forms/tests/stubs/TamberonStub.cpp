// A stand-in for the discovery library, built in several variants to test the monitor's binding:
// STUB_VERSION is the version it reports (none: no DiscoverVersion export); STUB_WITHOUT_SELECT_MORE
// leaves DiscoverSelectMore out. Its one device is "192.0.2.7" with port 8080.
#include "discovery/core/ZanDrolixAddressInfo.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

using discovery::ZanDrolixAddressInfo;

extern "C" {

__attribute__((visibility("default"))) int DiscoverInitialize(void*, int) { return 0; }
__attribute__((visibility("default"))) int DiscoverDeinitialize() { return 0; }

static int Select(ZanDrolixAddressInfo** out)
{
    auto* record = static_cast<ZanDrolixAddressInfo*>(std::calloc(1, sizeof(ZanDrolixAddressInfo)));
    std::strcpy(record->Address, "192.0.2.7");
    record->Port = 8080;
    *out = record;
    return 1;
}

__attribute__((visibility("default"))) int DiscoverSelectOne(int, ZanDrolixAddressInfo** out) { return Select(out); }
#ifndef STUB_WITHOUT_SELECT_MORE
__attribute__((visibility("default"))) int DiscoverSelectMore(int, ZanDrolixAddressInfo** out) { return Select(out); }
#endif
#ifdef STUB_VERSION
__attribute__((visibility("default"))) int DiscoverVersion(char** out)
{
    *out = static_cast<char*>(std::malloc(sizeof STUB_VERSION));
    std::memcpy(*out, STUB_VERSION, sizeof STUB_VERSION);
    return 0;
}
#endif
__attribute__((visibility("default"))) void DiscoverDeleteBuffer(void** first, void** second)
{
    for (void** buffer : {first, second})
        if (buffer) {
            std::free(*buffer);
            *buffer = nullptr;
        }
}
}
