#pragma once
// The DP-V1 data cache: what the slave scan read from each station (0..126), kept as one tree per
// station under DPV1 / "Slot/Index" / <slot> / <index>, whose index node holds Length / <length> and
// Data / <"%02X " per byte> with the raw bytes as the Data node's block.
#include "driver/common/StorageNode.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace quandrix {

class Dpv1DataCache {
public:
    static constexpr unsigned Stations = 127;

    Dpv1DataCache();

    // 0, or -1 for a station above 126. A second read of the same slot and index replaces the first.
    int CacheStore(unsigned station, unsigned slot, unsigned index, std::span<const std::uint8_t> data);
    // The bytes read, or none when the station has nothing at that slot and index.
    std::optional<std::vector<std::uint8_t>> CacheLookup(unsigned station, unsigned slot, unsigned index) const;
    // Forgets everything read from the station.
    void Clear(unsigned station);
    const StorageNode* Tree(unsigned station) const;

private:
    std::array<std::unique_ptr<StorageNode>, Stations> trees_;
};

} // namespace quandrix
