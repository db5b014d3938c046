/*
 * Reads the bus parameters from the client's parameter tree into the record used by the protocol.
 * Missing or unreadable entries are gathered in one failure flag, while values outside a field's
 * range are quietly limited. The baud rate is the exception: it must match a known index, or
 * nothing is written.
 */
#include "driver/core/BusPrmRecord.h"

#include "driver/common/QvmLanguage.h"
#include "driver/common/StorageNode.h"

#include <algorithm>
#include <cstdint>

namespace quandrix {

// The failure flag is only ever set, never cleared, so one variable can collect the outcome of
// many reads; the caller must start it at 0. It may be null.
long long GetTreeInt(const StorageNode* node, std::string_view first, std::string_view second, int* failure)
{
    const StorageNode* entry = node ? node->FindPath({first}) : nullptr;
    const StorageNode* parameter = entry ? entry->FindChild(second) : nullptr;
    // A parameter node without a child has no value and counts as missing.
    if (!parameter || parameter->ChildCount() == 0) {
        if (failure)
            *failure = -1;
        return 0;
    }
    int readFailure = 0;
    const long long value = entry->GetIntValue(second, &readFailure);
    if (readFailure != 0 && failure)
        *failure = -1;
    return value;
}

long long GetTreeIntClamped(const StorageNode* node, std::string_view first, std::string_view second, int* failure,
                            long long min, std::optional<long long> max)
{
    const long long value = GetTreeInt(node, first, second, failure);
    // Without a maximum the minimum is not applied either. A missing parameter arrives here as 0
    // and is limited like any other value.
    return max ? std::clamp(value, min, *max) : value;
}

int GetBusPrmRecord(const StorageNode& tree, xwkip::BusParameterRecord* record)
{
    const StorageNode* busPrm = tree.FindChild(prmtree::BusPrm);
    if (!busPrm)
        return -1;
    int failure = 0;
    const long long baudRate = GetTreeInt(busPrm, "Baudrate", prmtree::Val, &failure);
    // The range is checked before the cast, which would turn 4294967296 into 0.
    const auto index = baudRate >= 0 && baudRate <= 0xFFFFFFFFLL
                           ? xwkip::BaudRateIndex(static_cast<std::uint32_t>(baudRate))
                           : std::nullopt;
    if (failure != 0 || !index)
        return -1;
    // With a null record the call only tests whether the baud rate is usable.
    if (!record)
        return 0;

    // The maximum keeps the casts below from wrapping: a TSlot of 70000 becomes 65535, not 4464.
    auto value = [&](std::string_view name, long long max) {
        return GetTreeIntClamped(busPrm, name, prmtree::Val, &failure, 0, max);
    };
    record->masterAddress = static_cast<std::uint8_t>(value("MasterAddr", qvm::MaxStationAddress));
    record->baudRateIndex = *index;
    record->tSlot = static_cast<std::uint16_t>(value("TSlot", 65535));
    record->minTsdr = static_cast<std::uint8_t>(value("MinTsdr", 255));
    record->maxTsdr = static_cast<std::uint16_t>(value("MaxTsdr", 65535));
    record->tSet = static_cast<std::uint16_t>(value("TSet", 255));
    record->tQuiet = static_cast<std::uint8_t>(value("TQuiet", 255));
    record->gapFactor = static_cast<std::uint8_t>(value("GapFactor", 255));
    record->maxRetry = static_cast<std::uint8_t>(value("MaxRetry", 255));
    record->ttr = static_cast<std::uint32_t>(value("Ttr", 0xFFFFFFFFLL));
    record->hsa = static_cast<std::uint8_t>(value("HSA", 255));
    // On -1 from here the record has already been filled, with 0 for missing entries.
    return failure != 0 ? -1 : 0;
}

} // namespace quandrix
