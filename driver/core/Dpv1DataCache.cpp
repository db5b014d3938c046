/*
 * Keeps one tree per station, all created in the constructor, so a valid station number always
 * finds its tree. CacheStore and CacheLookup build the same path from the decimal texts of slot
 * and index: slot 1, index 16 is DPV1, "Slot/Index", 1, 16. The bytes are stored both as hex text
 * and as a raw block, and lookups use the raw block.
 */
#include "driver/core/Dpv1DataCache.h"

#include "driver/common/DriverUtilities.h"

#include <string>

namespace quandrix {

namespace {

constexpr std::string_view Root = "DPV1";
constexpr std::string_view SlotIndex = "Slot/Index";
constexpr std::string_view Length = "Length";
constexpr std::string_view Data = "Data";

} // namespace

Dpv1DataCache::Dpv1DataCache()
{
    for (unsigned station = 0; station < Stations; ++station)
        trees_[station] = std::make_unique<StorageNode>(std::to_string(station));
}

int Dpv1DataCache::CacheStore(unsigned station, unsigned slot, unsigned index, std::span<const std::uint8_t> data)
{
    if (station >= Stations)
        return -1;
    const std::string slotText = std::to_string(slot), indexText = std::to_string(index);
    StorageNode* slotNode = trees_[station]->FindOrCreatePath({Root, SlotIndex, slotText});
    // The old index node is removed first, so nothing of an earlier read survives beside the new
    // values.
    slotNode->DeletePath({indexText});
    StorageNode* indexNode = slotNode->AddNamedChild(indexText);
    indexNode->SetIntValue(Length, static_cast<long long>(data.size()));
    std::string text;
    HexText(text, data, " ", static_cast<int>(data.size()) + 1);
    StorageNode* dataNode = indexNode->SetValue(Data, text);
    dataNode->SetData(data.data(), data.size());
    return 0;
}

std::optional<std::vector<std::uint8_t>> Dpv1DataCache::CacheLookup(unsigned station, unsigned slot,
                                                                    unsigned index) const
{
    if (station >= Stations)
        return std::nullopt;
    const StorageNode* data =
        trees_[station]->FindPath({Root, SlotIndex, std::to_string(slot), std::to_string(index), Data});
    // A stored read of zero bytes still has its Data node, so it comes back as an empty vector and
    // not as none.
    if (data == nullptr)
        return std::nullopt;
    const auto bytes = data->GetData();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// The station's root node stays, so a pointer from Tree remains valid, but pointers to nodes below
// it do not.
void Dpv1DataCache::Clear(unsigned station)
{
    if (station < Stations)
        trees_[station]->DeleteChildren();
}

const StorageNode* Dpv1DataCache::Tree(unsigned station) const
{
    return station < Stations ? trees_[station].get() : nullptr;
}

} // namespace quandrix
