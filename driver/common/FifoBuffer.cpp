/*
 * Blocks enter at the write position and leave at the read position, both wrapping round a fixed
 * ring of slots. The free count tells a full ring from an empty one, since the two positions are
 * equal in both cases. Every public method that touches this state holds the mutex, while
 * ContainsLocked and ClearSlot expect their caller to hold it already.
 */
#include "driver/common/FifoBuffer.h"

#include <algorithm>
#include <cstring>

namespace quandrix {

FifoBuffer::FifoBuffer(std::size_t slotCapacity, std::size_t slotCount)
    : capacity_(slotCapacity), slots_(slotCount), free_(slotCount)
{
    for (Slot& slot : slots_)
        slot.bytes.assign(capacity_, 0);
}

int FifoBuffer::Put(const std::uint8_t* bytes, std::size_t length, bool allowDuplicates)
{
    std::lock_guard lock(mutex_);
    if (bytes == nullptr)
        return -1;
    if (free_ == 0)
        return -2;
    // The checks run in a fixed order, so a full ring answers -2 even for a duplicate. An
    // oversized block cannot match here, because lengths are compared before bytes.
    if (!allowDuplicates && ContainsLocked(bytes, length))
        return -3;
    if (length > capacity_)
        return -4;
    Slot& slot = slots_[writePosition_];
    std::copy_n(bytes, length, slot.bytes.begin());
    slot.length = length;
    slot.inUse = true;
    // With no slots at all, the free count is 0 and Put has already returned, so this never
    // divides by zero.
    writePosition_ = (writePosition_ + 1) % slots_.size();
    --free_;
    return 0;
}

int FifoBuffer::Get(std::uint8_t* buffer, std::size_t room, std::size_t* length)
{
    std::lock_guard lock(mutex_);
    if (buffer == nullptr)
        return -1;
    if (free_ == slots_.size())
        return 0;
    Slot& slot = slots_[readPosition_];
    if (room < slot.length)
        return -2;
    std::copy_n(slot.bytes.begin(), slot.length, buffer);
    if (length != nullptr)
        *length = slot.length;
    // Must follow the copy, because it zeroes the bytes and length and moves the read position on.
    ClearSlot(slot);
    return 1;
}

int FifoBuffer::DropOldest()
{
    std::lock_guard lock(mutex_);
    if (free_ == slots_.size())
        return -1;
    ClearSlot(slots_[readPosition_]);
    return 0;
}

bool FifoBuffer::Contains(const std::uint8_t* bytes, std::size_t length) const
{
    std::lock_guard lock(mutex_);
    return bytes != nullptr && ContainsLocked(bytes, length);
}

std::size_t FifoBuffer::Count() const
{
    std::lock_guard lock(mutex_);
    return slots_.size() - free_;
}

std::size_t FifoBuffer::FreeCount() const
{
    std::lock_guard lock(mutex_);
    return free_;
}

bool FifoBuffer::ContainsLocked(const std::uint8_t* bytes, std::size_t length) const
{
    const std::size_t waiting = slots_.size() - free_;
    for (std::size_t i = 0; i < waiting; ++i) {
        // Walks only the waiting slots, oldest first. With 4 slots, read position 3 and 2 waiting,
        // it looks at slots 3 and 0.
        const Slot& slot = slots_[(readPosition_ + i) % slots_.size()];
        if (slot.length == length && std::equal(bytes, bytes + length, slot.bytes.begin()))
            return true;
    }
    return false;
}

// Removes the block at the read position: the slot is zeroed so no old data lingers in it.
void FifoBuffer::ClearSlot(Slot& slot)
{
    std::fill(slot.bytes.begin(), slot.bytes.end(), 0);
    slot.length = 0;
    slot.inUse = false;
    readPosition_ = (readPosition_ + 1) % slots_.size();
    ++free_;
}

} // namespace quandrix
