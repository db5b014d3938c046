/*
 * Changes a slave's station address in steps that never block: each call of Step either sends one
 * telegram, looks once for an answer or reports the result. Diagnosing the old address yields the
 * ident number the final request needs, and diagnosing the new one must find nobody there.
 * Failures meet in one state that sends a single reply, with a specific text if a step stored one.
 */
#include "driver/core/SetSlaveAddressSequence.h"

#include "driver/common/QvmLanguage.h"
#include "driver/core/HeadStationSession.h"
#include "driver/core/HeadStationState.h"
#include "driver/core/ScanTexts.h"
#include "driver/xwkip/ByteOrder.h"

namespace quandrix {

namespace {

enum State : int {
    Idle = 0,
    DiagnoseOld = 1,
    AwaitOld = 10,
    DiagnoseNew = 20,
    AwaitNew = 30,
    SetAddress = 40,
    Failed = 666,
    Done = 1000,
    End = 1111,
};

} // namespace

SetSlaveAddressSequence::SetSlaveAddressSequence(ClientContext& context, FdlMailbox& fdl)
    : context_(context), fdl_(fdl)
{
}

void SetSlaveAddressSequence::Start(unsigned oldAddress, unsigned newAddress, unsigned lockType)
{
    // Gives up whatever this user still awaits in the mailbox, so an answer to an earlier run is
    // not taken for the new one.
    fdl_.Abandon(FdlUser::SetAddress);
    oldAddress_ = oldAddress;
    newAddress_ = newAddress;
    lockType_ = lockType;
    identNumber_ = 0;
    failure_.clear();
    state_ = DiagnoseOld;
}

// Moves to `next` only once the telegram is out. When the mailbox is busy the state stays as it
// is, and the next Step repeats the same request.
bool SetSlaveAddressSequence::Send(std::uint8_t dsap, unsigned address, std::span<const std::uint8_t> data, int next,
                                   bool awaited)
{
    switch (fdl_.FdlRequest(FdlUser::SetAddress, fdl::SapMaster, dsap, static_cast<std::uint8_t>(address), data,
                            fdl::ServiceByte, fdl::ServiceByte, awaited)) {
    case FdlMailbox::Sent::Busy:
        return false;
    case FdlMailbox::Sent::Failed:
        state_ = Failed;
        return true;
    case FdlMailbox::Sent::Yes:
        state_ = next;
        return true;
    }
    return true;
}

void SetSlaveAddressSequence::Step()
{
    FdlAnswer answer;
    switch (state_) {
    case DiagnoseOld:
        Send(fdl::SapDiagnosis, oldAddress_, {}, AwaitOld);
        return;
    case AwaitOld:
        if (fdl_.FdlTakeAnswer(FdlUser::SetAddress, answer) != 0)
            return;
        // An answer that is neither "no station" nor at least 6 bytes long leaves failure_ empty,
        // so the client gets the general error reply.
        if (answer.status == fdl::StatusNoAnswer) {
            failure_ = reply::SetSlaveAddressNotPresent(oldAddress_, newAddress_);
        } else if (answer.data.size() >= fdl::DiagnosisBytes) {
            if (answer.data[fdl::DiagnosisMasterByte] == fdl::NoMaster) {
                // The ident number is in bytes 4 and 5, high byte first; the size check above
                // guarantees that both exist.
                identNumber_ = *xwkip::readU16be(answer.data, 4);
                state_ = DiagnoseNew;
                return;
            }
            failure_ = reply::SetSlaveAddressInDataExchange(oldAddress_, newAddress_);
        }
        state_ = Failed;
        return;
    case DiagnoseNew:
        Send(fdl::SapDiagnosis, newAddress_, {}, AwaitNew);
        return;
    case AwaitNew:
        if (fdl_.FdlTakeAnswer(FdlUser::SetAddress, answer) != 0)
            return;
        // Silence is the good case here: it shows that the new address is free.
        if (answer.status == fdl::StatusNoAnswer) {
            state_ = SetAddress;
            return;
        }
        // A telegram the head station refused, or an answer that never came, tells nothing about the
        // new address.
        if (answer.status != FdlStatusRefused && answer.status != FdlStatusMissing)
            failure_ = reply::SetSlaveAddressInUse(oldAddress_, newAddress_);
        state_ = Failed;
        return;
    case SetAddress: {
        // New address 5, ident number 0x80A1 and lock 1 give the bytes 05 80 A1 FF; with lock 0
        // the last byte is 00.
        const std::uint8_t data[] = {static_cast<std::uint8_t>(newAddress_), static_cast<std::uint8_t>(identNumber_ >> 8),
                                     static_cast<std::uint8_t>(identNumber_ & 0xFF),
                                     static_cast<std::uint8_t>(lockType_ != 0 ? fdl::AddressLocked : 0)};
        // Goes to the old address, which the slave still has, and is sent as not awaited, so Done
        // follows without an answer.
        Send(fdl::SapSetSlaveAdd, oldAddress_, data, Done, false);
        return;
    }
    case Failed:
        context_.SendReply(failure_.empty() ? reply::SetSlaveAddressError(oldAddress_, newAddress_) : failure_);
        state_ = End;
        return;
    case Done:
        context_.SendReply(reply::SetSlaveAddressOk(oldAddress_, newAddress_));
        state_ = End;
        return;
    case End:
    default:
        state_ = Idle;
        return;
    }
}

} // namespace quandrix
