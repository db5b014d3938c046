#pragma once
// The connection references (crefs) of one command client: the DP-V1 class-2 connections the head
// station assigned to the client's user references, each with the connection's maximum data length.
// The dispatcher refuses C2 commands on a cref that is not recorded here. Used on the client's
// handler thread only.
#include "driver/common/QvmLanguage.h"

#include <array>

namespace quandrix {

class CrefKeeper {
public:
    static constexpr int Free = -1;

    CrefKeeper() { Reset(); }

    // Every slot free, length 240.
    void Reset();
    // The first free slot takes the cref: its index, or -1 when all 128 slots are in use.
    int Add(int cref);
    // Frees the slot holding the cref: its index, or -1 when no slot holds it.
    int Remove(int cref);
    bool Owns(int cref) const;
    // 1 when a slot holds the cref (its length is set), else 0.
    int SetMaxLength(int cref, int length);
    // The connection's maximum data length, or `fallback` for a cref not recorded.
    int GetMaxLength(int cref, int fallback) const;

private:
    int Find(int cref) const;

    std::array<int, qvm::MaxCrefs> crefs_ {};
    std::array<int, qvm::MaxCrefs> maxLengths_ {};
};

} // namespace quandrix
