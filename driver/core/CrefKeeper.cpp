/*
 * Holds the crefs and their maximum lengths in two parallel arrays, where the same index belongs
 * to the same connection. A negative cref marks a free slot. Lookups go through Find, a linear
 * search, and an unknown cref leaves the arrays unchanged.
 */
#include "driver/core/CrefKeeper.h"

namespace quandrix {

void CrefKeeper::Reset()
{
    crefs_.fill(Free);
    maxLengths_.fill(qvm::MaxC2DataLength);
}

int CrefKeeper::Find(int cref) const
{
    // Free slots hold -1, so a search for -1 would otherwise report a free slot as a match.
    if (cref < 0)
        return -1;
    for (int slot = 0; slot < qvm::MaxCrefs; ++slot)
        if (crefs_[static_cast<std::size_t>(slot)] == cref)
            return slot;
    return -1;
}

int CrefKeeper::Add(int cref)
{
    for (int free = 0; free < qvm::MaxCrefs; ++free) {
        if (crefs_[static_cast<std::size_t>(free)] < 0) {
            crefs_[static_cast<std::size_t>(free)] = cref;
            // The length starts again at the default, so one set for an earlier holder of the slot
            // does not carry over.
            maxLengths_[static_cast<std::size_t>(free)] = qvm::MaxC2DataLength;
            return free;
        }
    }
    return -1;
}

int CrefKeeper::Remove(int cref)
{
    const int slot = Find(cref);
    if (slot >= 0) {
        crefs_[static_cast<std::size_t>(slot)] = Free;
        maxLengths_[static_cast<std::size_t>(slot)] = qvm::MaxC2DataLength;
    }
    return slot;
}

bool CrefKeeper::Owns(int cref) const
{
    return Find(cref) >= 0;
}

int CrefKeeper::SetMaxLength(int cref, int length)
{
    const int slot = Find(cref);
    if (slot < 0)
        return 0;
    maxLengths_[static_cast<std::size_t>(slot)] = length;
    return 1;
}

int CrefKeeper::GetMaxLength(int cref, int fallback) const
{
    const int slot = Find(cref);
    return slot < 0 ? fallback : maxLengths_[static_cast<std::size_t>(slot)];
}

} // namespace quandrix
