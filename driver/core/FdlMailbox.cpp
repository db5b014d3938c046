/*
 * Passes telegrams out one at a time and files each answer under the user who asked. FdlRequest
 * fills underWay_, which blocks further requests until FdlAnswerArrived or ConnectionDown clears
 * it. Answers wait in answers_, one place per user, until FdlTakeAnswer removes them.
 */
#include "driver/core/FdlMailbox.h"

#include "driver/core/HeadStationState.h"
#include "driver/core/HeadStationTexts.h"
#include "driver/core/ScanTexts.h"
#include "driver/core/ZD_PB_Client.h"

#include <algorithm>

namespace quandrix {

namespace {

// The enum values index answers_, so a further user needs a larger array.
std::size_t Slot(FdlUser user)
{
    return static_cast<std::size_t>(user);
}

} // namespace

FdlMailbox::Sent FdlMailbox::FdlRequest(FdlUser user, std::uint8_t ssap, std::uint8_t dsap, std::uint8_t address,
                                        std::span<const std::uint8_t> data, std::uint8_t service1,
                                        std::uint8_t service2, bool awaited)
{
    if (underWay_)
        return Sent::Busy;
    // Done after the busy check, so a refused request leaves an earlier answer in place.
    answers_[Slot(user)].reset();
    // Starting from zeros leaves the unused data bytes at 0. Four header bytes come first, then
    // the data, and the two service bytes always take the last two places.
    std::array<std::uint8_t, zdclient::FdlRecordBytes> record {};
    const std::size_t length = std::min(data.size(), fdl::DataRoom);
    record[0] = ssap;
    record[1] = dsap;
    record[2] = address;
    record[3] = static_cast<std::uint8_t>(length);
    std::copy_n(data.begin(), length, record.begin() + 4);
    record[zdclient::FdlRecordBytes - 2] = service1;
    record[zdclient::FdlRecordBytes - 1] = service2;
    if (client_.SendFdl(record) < 0)
        return Sent::Failed;
    // Set only after a successful send, so a failed request does not block the mailbox.
    underWay_ = UnderWay {user, awaited, clock_.now()};
    return Sent::Yes;
}

int FdlMailbox::FdlAnswerArrived(std::uint32_t status, std::span<const std::uint8_t> data)
{
    if (!underWay_)
        return -1;
    // Copied out because the reset on the next line destroys the original.
    const UnderWay done = *underWay_;
    underWay_.reset();
    if (done.awaited) {
        const std::size_t length = std::min(data.size(), fdl::AnswerRoom);
        answers_[Slot(done.user)] = FdlAnswer {status, {data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length)}};
    }
    return 0;
}

int FdlMailbox::FdlTakeAnswer(FdlUser user, FdlAnswer& answer)
{
    auto& stored = answers_[Slot(user)];
    if (!stored && underWay_ && underWay_->user == user && underWay_->awaited &&
        clock_.now() - underWay_->sent >= fdl::AnswerWait) {
        // Its answer, should it still come, is dropped: it stays under way until then.
        underWay_->awaited = false;
        stored = FdlAnswer {FdlStatusMissing, {}};
    }
    if (!stored)
        return 1;
    answer = std::move(*stored);
    // Moving the answer out leaves the optional filled, so without the reset the next call would
    // deliver an emptied answer.
    stored.reset();
    return 0;
}

void FdlMailbox::Abandon(FdlUser user)
{
    answers_[Slot(user)].reset();
    // The telegram itself stays under way, so new requests remain Busy until its answer arrives or
    // the connection goes down.
    if (underWay_ && underWay_->user == user)
        underWay_->awaited = false;
}

void FdlMailbox::ConnectionDown()
{
    if (underWay_ && underWay_->awaited)
        answers_[Slot(underWay_->user)] = FdlAnswer {FdlStatusMissing, {}};
    underWay_.reset();
}

bool FdlMailbox::AnswerLost() const
{
    // `awaited` is not tested, so a telegram its user gave up on counts as well.
    return underWay_ && clock_.now() - underWay_->sent >= fdl::AnswerLost;
}

} // namespace quandrix
