/*
 * Dispatches a received frame by its command number and turns it into replies to the client, a
 * change of the driver's own connection state, or a call of a scan hook. The class-2 handlers
 * choose by cref: the driver's own connection is tested first, then the crefs held for the client,
 * and a cref that belongs to neither ends in the diagnostics. InitiateCref is where the client's
 * crefs are entered, so it has to run before the other handlers accept answers for them; a refused
 * initiate or an abort takes them out again. The own connection and the serial-number check are
 * references to state that other code sets up and reads.
 */
#include "driver/core/IdleHandler.h"

#include "driver/common/FifoHandler.h"
#include "driver/common/QvmLanguage.h"
#include "driver/core/CrefKeeper.h"
#include "driver/core/HeadStationSession.h"
#include "driver/core/HeadStationTexts.h"
#include "driver/core/ZD_PB_Client.h"
#include "driver/xwkip/ByteOrder.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quandrix {

namespace {

using xwkip::readU32le;
using xwkip::readU8;

// Offsets in the DP-V1 class-2 answers.
constexpr std::size_t InitiateAnswerBytes = 10; // u32 cref 1..4, errors 5..7, value 8, max length 9
constexpr std::size_t AbortAnswerBytes = 4;     // cref 1, abort parameters 2 and 3
constexpr std::size_t TransferAnswerBytes = 9;  // cref 1, slot 3, index 4, length 5, errors 6..8, data 9..
constexpr std::size_t CrefIndicationBytes = 5;  // u32 user reference 0..3, cref 4
constexpr std::size_t FdlAnswerBytes = 5;       // u32 status 0..3, length 4, data 5..
// Two bits per station, four stations a byte, stations 0..126.
constexpr std::size_t LiveListBytes = (qvm::MaxStationAddress + 1 + 3) / 4;
constexpr unsigned StationPresent = 1;

} // namespace

IdleHandler::IdleHandler(ClientContext& context, ZD_PB_Client& client, CrefKeeper& crefs, OwnC2Connection& own,
                         SerialNumberCheck& serialCheck, FifoHandler& diagnostics)
    : context_(context), client_(client), crefs_(crefs), own_(own), serialCheck_(serialCheck), diagnostics_(diagnostics)
{
}

int IdleHandler::Handle(const xwkip::ReceivedFrame& frame)
{
    switch (frame.command) {
    case xwkip::XWKIP_CMD_UNKNOWN:
        if (frame.resultCode() != xwkip::kResultConnectionLimit)
            return Unhandled(frame);
        context_.SendReply(reply::ConnectFailed);
        client_.ExpectDisconnect();
        context_.SendReply(reply::InterfaceStatusChanged(reason::ConnectionLimit));
        return 1;
    case xwkip::XWKIP_CMD_DATASERVER:
        DataServer(frame);
        return 1;
    case xwkip::XWKIP_CMD_TCP_DISCONNECT:
        ConnectionGone(frame);
        return 1;
    case xwkip::XWKIP_FDL_CMD_BUSPRM_SET:
        diagnostics_.AddLine(replylog::BusParamSet);
        return 1;
    case xwkip::XWKIP_FDL_CMD_SEND_FDL: {
        const auto p = frame.data();
        if (p.size() < FdlAnswerBytes) {
            // Refused by the head station itself: still the answer to the telegram under way.
            if (hooks_.fdlAnswer)
                hooks_.fdlAnswer(FdlStatusRefused, {});
            return 1;
        }
        // The length byte is cut to what the payload really holds: a length of 20 in a payload of
        // 17 bytes gives min(20, 12) = 12 data bytes.
        const std::size_t length = std::min<std::size_t>(*readU8(p, 4), p.size() - FdlAnswerBytes);
        // The hook receives a view of the data, not a copy, so it must copy whatever it wants to
        // keep after it returns.
        if (hooks_.fdlAnswer)
            hooks_.fdlAnswer(*readU32le(p, 0), p.subspan(FdlAnswerBytes, length));
        return 1;
    }
    case xwkip::XWKIP_FDL_CMD_DISCONNECT:
        FdlDisconnect(frame);
        return 1;
    case xwkip::XWKIP_FDL_CMD_GET_LIVELIST:
        LiveList(frame);
        return 1;
    case xwkip::XWKIP_V1C2_CMD_INITIATE:
        return Initiate(frame);
    case xwkip::XWKIP_V1C2_CMD_ABORT:
        return Abort(frame);
    case xwkip::XWKIP_V1C2_CMD_READREQ:
        return Read(frame);
    case xwkip::XWKIP_V1C2_CMD_WRITEREQ:
        return Write(frame);
    case xwkip::XWKIP_V1C2_IND_INITIATE_CREF:
        return InitiateCref(frame);
    default:
        return Unhandled(frame);
    }
}

int IdleHandler::Unhandled(const xwkip::ReceivedFrame& frame)
{
    // The format is a string literal behind a string_view, so data() ends in a NUL; the casts give
    // the arguments the unsigned type that its %u and %X expect.
    print_message(&diagnostics_, replylog::Unhandled.data(), static_cast<unsigned>(frame.length),
                  static_cast<unsigned>(frame.command), static_cast<unsigned>(frame.flags),
                  static_cast<unsigned>(frame.resultCode()));
    return -1;
}

void IdleHandler::DataServer(const xwkip::ReceivedFrame& frame)
{
    // With no check pending the answer is dropped without a reply or a log line, and Handle still
    // reports it as handled.
    if (!serialCheck_.pending)
        return;
    // A check pending for another property gets no reply here, but it is still ended below.
    if (serialCheck_.property == SerialNumberProperty) {
        if (frame.resultCode() != 0) {
            context_.SendReply(reply::SetSerialNrError);
        } else {
            // The answer's text ends at its NUL or at the end of the payload, whichever comes first.
            const auto p = frame.data();
            const std::string answer(p.begin(), std::find(p.begin(), p.end(), 0));
            // Leading zeros are stripped from the sent number only, so "0001234" matches the
            // answer "1234". For a number made up of zeros the search finds nothing, and min keeps
            // remove_prefix within the text.
            std::string_view sent = serialCheck_.serial;
            sent.remove_prefix(std::min(sent.find_first_not_of('0'), sent.size()));
            // Both replies carry the number as the client sent it, zeros included.
            context_.SendReply(answer == sent ? reply::SetSerialNrOk(serialCheck_.serial)
                                              : reply::SetSerialNrInvalid(serialCheck_.serial));
        }
    }
    // The first answer settles the check, whatever its result. The reset must stay after the
    // reply, because `sent` and the reply text are taken from the serial cleared here.
    serialCheck_ = {};
}

void IdleHandler::AbandonSerialCheck()
{
    // Every answer received before the end of the connection has been handled by now; left pending,
    // the check would refuse every later SetSerialNr of this client.
    if (!serialCheck_.pending)
        return;
    serialCheck_ = {};
    context_.SendReply(reply::SetSerialNrError);
}

void IdleHandler::ConnectionGone(const xwkip::ReceivedFrame& frame)
{
    // Comes first, so the client has the answer to its SetSerialNr before it hears of the
    // disconnect. If FdlDisconnect already gave the check up, this does nothing, and the error is
    // not sent twice.
    AbandonSerialCheck();
    context_.SendReply(frame.resultCode() != 0 ? reply::DisconnectFailed : reply::DisconnectOk);
    if (client_.GetCloseFlag())
        context_.SendReply(reply::InterfaceStatusChanged(reason::ConnectionLost));
}

void IdleHandler::FdlDisconnect(const xwkip::ReceivedFrame& frame)
{
    AbandonSerialCheck();
    context_.SendReply(frame.resultCode() != 0 ? reply::DisconnectError : reply::DisconnectOk);
    // The TCP connection is closed even when the head station refused the FDL disconnect. The end
    // is announced as expected before the closing starts, not after it.
    client_.ExpectDisconnect();
    client_.TcpDisconnect();
}

void IdleHandler::LiveList(const xwkip::ReceivedFrame& frame)
{
    const auto p = frame.data();
    // A list too short for the highest station address is refused as a whole, which also keeps the
    // reads in the loop below within the payload.
    if (frame.resultCode() != 0 || p.size() < LiveListBytes) {
        context_.SendReply(reply::GetLiveListError);
        return;
    }
    std::vector<int> present;
    for (int address = 0; address <= qvm::MaxStationAddress; ++address) {
        const unsigned bits = *readU8(p, static_cast<std::size_t>(address / 4));
        // Four stations share a byte, the lowest address in the lowest two bits. Address 6 is in
        // byte 1 at shift 4, so a byte of 0x10 gives 1 and the station is listed; the values 0, 2
        // and 3 leave it out.
        if (((bits >> ((address % 4) * 2)) & 3U) == StationPresent)
            present.push_back(address);
    }
    context_.SendReply(reply::GetLiveListOk(present));
}

int IdleHandler::Initiate(const xwkip::ReceivedFrame& frame)
{
    const auto p = frame.data();
    if (p.size() < InitiateAnswerBytes)
        return Unhandled(frame);
    const std::uint32_t cref32 = *readU32le(p, 1);
    const unsigned e1 = *readU8(p, 5), e2 = *readU8(p, 6), e3 = *readU8(p, 7);
    const unsigned value = *readU8(p, 8), maxLength = *readU8(p, 9);
    // A cref above 0xFFFF becomes -1, which IsOwnCref cannot match; a plain cast could produce
    // some other negative number.
    const int cref = cref32 <= 0xFFFF ? static_cast<int>(cref32) : -1;
    if (IsOwnCref(cref)) {
        // The own connection's outcome is only recorded here, and the client gets no reply. A
        // refusal also puts the maximum length back to the general limit instead of taking it from
        // the answer.
        own_.initiateState = frame.resultCode() != 0 ? -1 : 1;
        own_.maxLength = frame.resultCode() != 0 ? qvm::MaxC2DataLength : static_cast<int>(maxLength);
        return 1;
    }
    // A cref the client never got (refused because its table was full) has nobody to answer.
    if (!crefs_.Owns(cref))
        return Unhandled(frame);
    if (frame.resultCode() != 0) {
        // A refused connection gives up its entry at once, so later frames on this cref are no
        // longer taken for the client's.
        crefs_.Remove(cref);
        const std::string text = reply::C2InitiateNegative(cref32, e1, e2, e3);
        context_.SendReply(text, traffic::Annotated(text, " (cref=%u, err=%u)", cref32, e1));
    } else {
        // The reply text is built without the maximum length; it is kept with the cref and shown
        // in the traffic log.
        crefs_.SetMaxLength(cref, static_cast<int>(maxLength));
        const std::string text = reply::C2InitiatePositive(cref32, value);
        context_.SendReply(text, traffic::Annotated(text, " (cref=%u, err=%u, maxsize=%u)", cref32, e1, maxLength));
    }
    return 1;
}

int IdleHandler::Abort(const xwkip::ReceivedFrame& frame)
{
    const auto p = frame.data();
    if (p.size() < AbortAnswerBytes)
        return Unhandled(frame);
    // The cref is a single byte here, while the initiate answer carries it in four bytes from the
    // same offset.
    const int cref = *readU8(p, 1);
    if (IsOwnCref(cref)) {
        own_.initiateState = -1;
        own_.maxLength = qvm::MaxC2DataLength;
        // A read still waiting on this connection is marked failed too, since the abort leaves it
        // no answer to wait for.
        own_.readState = -1;
        own_.aborted = true;
    } else if (crefs_.Owns(cref)) {
        const std::string text = reply::C2Abort(static_cast<unsigned>(cref), *readU8(p, 2), *readU8(p, 3));
        context_.SendReply(text, traffic::Annotated(text, " (cref=%u)", static_cast<unsigned>(cref)));
    } else {
        return Unhandled(frame);
    }
    // Reached for both the own and the client's connection, and only after the client's event has
    // been sent.
    crefs_.Remove(cref);
    return 1;
}

int IdleHandler::Read(const xwkip::ReceivedFrame& frame)
{
    const auto p = frame.data();
    if (p.size() < 2)
        return Unhandled(frame);
    const unsigned cref = *readU8(p, 1);
    // Only the cref byte is required. Fields missing from a short answer read as 0, so a brief
    // refusal still becomes a complete negative reply.
    const unsigned slot = readU8(p, 3).value_or(0), index = readU8(p, 4).value_or(0);
    const unsigned length = readU8(p, 5).value_or(0);
    // The answer must hold its error bytes and every data byte it announces.
    const bool whole = p.size() >= TransferAnswerBytes && p.size() - TransferAnswerBytes >= length;
    // A good result code is not enough: an answer announcing 4 data bytes needs 9 + 4 = 13 bytes,
    // and one of 12 is reported as negative. The size test ahead of the subtraction keeps the
    // unsigned difference from wrapping.
    const bool positive = frame.resultCode() == 0 && whole;
    if (IsOwnCref(static_cast<int>(cref))) {
        // The answer is kept from its first byte, header included, and for failed reads as well,
        // so the error bytes can still be looked up.
        own_.lastReadAnswer.assign(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(
                                                            std::min(p.size(), OwnC2Connection::KeptAnswerBytes)));
        own_.readState = positive ? 1 : -1;
        // Called after the answer and the state are stored, so the hook already sees this read as
        // done.
        if (positive && hooks_.ownReadData)
            hooks_.ownReadData(slot, index, p.subspan(TransferAnswerBytes, length));
        return 1;
    }
    // A late answer on a connection the client no longer holds (or never held) is nobody's reply.
    if (!crefs_.Owns(static_cast<int>(cref)))
        return Unhandled(frame);
    const std::string text = positive ? reply::C2ReadReqPositive(cref, slot, index, p.subspan(TransferAnswerBytes, length))
                                      : reply::C2ReadReqNegative(cref, readU8(p, 6).value_or(0),
                                                                 readU8(p, 7).value_or(0), readU8(p, 8).value_or(0));
    context_.SendReply(text, traffic::Annotated(text, " (cref=%u, slot=%u, index=%u, length=%u)", cref, slot, index, length));
    return 1;
}

int IdleHandler::Write(const xwkip::ReceivedFrame& frame)
{
    const auto p = frame.data();
    if (p.size() < 2)
        return Unhandled(frame);
    const unsigned cref = *readU8(p, 1);
    // A write answer on the own connection is taken without recording anything or telling the
    // client.
    if (IsOwnCref(static_cast<int>(cref)))
        return 1;
    if (!crefs_.Owns(static_cast<int>(cref)))
        return Unhandled(frame);
    const unsigned slot = readU8(p, 3).value_or(0), index = readU8(p, 4).value_or(0);
    const unsigned length = readU8(p, 5).value_or(0);
    // Unlike a read, the length here announces no bytes that follow, so nine bytes are enough for
    // a positive answer.
    const bool positive = frame.resultCode() == 0 && p.size() >= TransferAnswerBytes;
    const std::string text = positive ? reply::C2WriteReqPositive(cref, slot, index, length)
                                      : reply::C2WriteReqNegative(cref, readU8(p, 6).value_or(0),
                                                                  readU8(p, 7).value_or(0), readU8(p, 8).value_or(0));
    context_.SendReply(text, traffic::Annotated(text, " (cref=%u, slot=%u, index=%u, length=%u)", cref, slot, index, length));
    return 1;
}

int IdleHandler::InitiateCref(const xwkip::ReceivedFrame& frame)
{
    const auto p = frame.data();
    if (p.size() < CrefIndicationBytes)
        return Unhandled(frame);
    const std::uint32_t userRef = *readU32le(p, 0);
    const int cref = *readU8(p, 4);
    // The user reference tells whose connection this is. Those above the client's range are the
    // driver's own and return before Add, so they never take up one of the client's entries.
    if (userRef > qvm::MaxUserRef) {
        // The failure value is negative, so IsOwnCref matches no frame after a failed set-up.
        own_.cref = frame.resultCode() != 0 ? OwnC2Connection::SetUpFailed : cref;
        return 1;
    }
    // The error reply names the user reference, because the client has not been given a cref yet.
    if (frame.resultCode() != 0) {
        const std::string text = reply::C2InitiateCrefError(userRef);
        context_.SendReply(text, traffic::Annotated(text, " (userref=%u)", userRef));
        return 1;
    }
    if (crefs_.Add(cref) < 0) {
        // No room to record it: a cref the client could never use. Refuse it and give the connection
        // back, so it does not occupy the head station for nothing.
        const std::string text = reply::C2InitiateCrefError(userRef);
        context_.SendReply(text, traffic::Annotated(text, " (userref=%u)", userRef));
        // The record has the cref at offset 1, where Abort reads it too, and both abort parameters
        // are 0. As the cref was not recorded, a later abort frame for it would be logged as
        // unhandled, not sent to the client.
        const std::uint8_t abort[zdclient::C2AbortBytes] = {0, static_cast<std::uint8_t>(cref), 0, 0};
        client_.SendV1C2Abort(0, abort);
        return 1;
    }
    // This reply pairs the client's user reference with the cref; the later replies on this
    // connection are built from the cref alone.
    const std::string text = reply::C2InitiateCrefOk(userRef, static_cast<unsigned>(cref));
    context_.SendReply(text, traffic::Annotated(text, " (userref=%u, cref=%u)", userRef, static_cast<unsigned>(cref)));
    return 1;
}

} // namespace quandrix
