#pragma once
// A thread-safe ring of fixed-size slots, each holding one block of bytes. All slots are allocated at
// construction, so Put and Get copy but never allocate. The head-station client queues its connect
// requests, connection events and status texts through it.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace quandrix {

class FifoBuffer {
public:
    FifoBuffer(std::size_t slotCapacity, std::size_t slotCount);
    FifoBuffer(const FifoBuffer&) = delete;
    FifoBuffer& operator=(const FifoBuffer&) = delete;

    // 0 when stored; -1 no bytes given; -2 no slot free; -3 duplicates not allowed and an equal block
    // is waiting; -4 the block is larger than a slot.
    int Put(const std::uint8_t* bytes, std::size_t length, bool allowDuplicates);
    // 1 when the oldest block was copied out and removed; 0 when the queue is empty; -1 no buffer
    // given; -2 the room is smaller than the oldest block, which stays.
    int Get(std::uint8_t* buffer, std::size_t room, std::size_t* length = nullptr);
    // 0 after removing the oldest block, -1 when empty.
    int DropOldest();
    // True when a waiting block has exactly this length and these bytes.
    bool Contains(const std::uint8_t* bytes, std::size_t length) const;

    std::size_t Count() const;
    std::size_t FreeCount() const;
    std::size_t SlotCapacity() const { return capacity_; }

private:
    struct Slot {
        bool inUse = false;
        std::size_t length = 0;
        std::vector<std::uint8_t> bytes;
    };

    bool ContainsLocked(const std::uint8_t* bytes, std::size_t length) const;
    void ClearSlot(Slot& slot);

    const std::size_t capacity_;
    std::vector<Slot> slots_;
    std::size_t readPosition_ = 0;
    std::size_t writePosition_ = 0;
    std::size_t free_;
    mutable std::mutex mutex_;
};

} // namespace quandrix
