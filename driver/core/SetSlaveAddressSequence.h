#pragma once
// The station-address change ("SetSlaveAddress"): the slave at the old address must answer its
// diagnosis and be held by no master, the new address must be free (nothing answers its diagnosis);
// then Set_Slave_Add goes to the old address with the new address, the ident number and the lock.
// "#SetSlaveAddress ok" means the request left; its answer is not awaited. Stepped once per pass of
// the command client's thread; an answer the FDL mailbox reports missing ends it with
// "#SetSlaveAddress error".
#include "driver/core/FdlMailbox.h"

#include <cstdint>
#include <span>
#include <string>

namespace quandrix {

class ClientContext;

class SetSlaveAddressSequence {
public:
    SetSlaveAddressSequence(ClientContext& context, FdlMailbox& fdl);

    // Starts over; the caller checked the addresses (0..126) and the lock (0 or 1).
    void Start(unsigned oldAddress, unsigned newAddress, unsigned lockType);
    // SetSlaveStateMachine: one step.
    void Step();
    bool Running() const { return state_ != 0; }

private:
    // Sends the telegram; false when the mailbox is busy (try again on the next step).
    bool Send(std::uint8_t dsap, unsigned address, std::span<const std::uint8_t> data, int next, bool awaited = true);

    ClientContext& context_;
    FdlMailbox& fdl_;
    int state_ = 0;
    unsigned oldAddress_ = 0;
    unsigned newAddress_ = 0;
    unsigned lockType_ = 0;
    std::uint16_t identNumber_ = 0;
    std::string failure_;
};

} // namespace quandrix
