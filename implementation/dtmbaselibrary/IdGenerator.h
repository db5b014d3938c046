#pragma once
// Process-wide ids: GetId never answers 0 and never gives two callers the same id (until the counter
// wraps after 2^32 - 1 ids, which is logged); GetUniqueId answers a new UUID as text.
#include "platform/com/BstrT.h"

#include <cstdint>

class CIdGenerator {
public:
    virtual ~CIdGenerator() = default;

    std::uint32_t GetId();
    // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in lower case; empty when no UUID can be made.
    _bstr_t GetUniqueId();

    // Puts the process-wide counter at `value` (the next id is value + 1); for tests of the wrap.
    static void SetCounter(std::uint32_t value);
};

// A new generator owned by the caller; null when it cannot be allocated.
CIdGenerator* CreateIdGenerator();
