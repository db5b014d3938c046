/*
 * Scans one slave address, one small step per call. A diagnosis through the FDL mailbox decides
 * whether a slave is there; the basic mode stops at its ident number, while the others open a
 * DP-V1 connection, read the device's directory and then the parameters of a table. Results go to
 * the parameter tree and to the client as they arrive. The waiting states watch own_, whose fields
 * are set from outside as answers come in. Success and failure both leave through Abort and Close,
 * which give the connection back and send the closing reply.
 */
#include "driver/core/SlaveScan.h"

#include "driver/common/QvmLanguage.h"
#include "driver/common/StorageNode.h"
#include "driver/core/Dpv1DataCache.h"
#include "driver/core/HeadStationSession.h"
#include "driver/core/HeadStationState.h"
#include "driver/core/HeadStationTexts.h"
#include "driver/core/ManufacturerList.h"
#include "driver/core/ScanTexts.h"
#include "driver/core/ZD_PB_Client.h"
#include "driver/xwkip/ByteOrder.h"
#include "driver/xwkip/C2InitiateRecord.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace quandrix {

namespace {

using scan::Conversion;
using xwkip::readU16be;
using xwkip::readU8;

// Offsets in a read answer: length 5, data from 9.
constexpr std::size_t ReadLengthByte = 5;
constexpr std::size_t ReadDataByte = 9;
// Fields of the block object record.
constexpr std::size_t ProfileByte = 10;
constexpr std::size_t ProfileRevisionByte = 12;
constexpr std::size_t ParentClassByte = 2;

// These numbers are printed in the state log line, so renumbering a state changes the log.
enum State : int {
    Idle = 0,
    Diagnose = 1,
    AwaitDiagnosis = 10,
    Initiate = 100,
    AwaitCref = 104,
    AwaitInitiate = 110,
    ReadHeader = 115,
    AwaitHeader = 116,
    ReadDirectory = 120,
    AwaitDirectory = 130,
    Parse = 140,
    ReadParameter = 150,
    AwaitParameter = 160,
    NotPresent = 666,
    Present = 1000,
    Abort = 1111,
    AwaitAbort = 1112,
    Close = 1200,
};

// The text keeps the length of the data: from the first zero byte on everything becomes a blank.
// The bytes 41 07 00 42 give "A." and two blanks.
std::string VisibleText(std::span<const std::uint8_t> data)
{
    std::string text;
    bool ended = false;
    for (const std::uint8_t byte : data) {
        ended = ended || byte == 0;
        const char c = static_cast<char>(byte);
        text += ended ? ' ' : scan::VisibleCharacters.find(c) != std::string_view::npos ? c : '.';
    }
    return text;
}

} // namespace

SlaveScan::SlaveScan(ClientContext& context, ZD_PB_Client& client, OwnC2Connection& own, FdlMailbox& fdl,
                     Dpv1DataCache& cache, ManufacturerList& manufacturers)
    : context_(context), client_(client), own_(own), fdl_(fdl), cache_(cache), manufacturers_(manufacturers)
{
}

void SlaveScan::Start(unsigned address, int mode)
{
    // A scan started over gives its connection back instead of leaving it open on the head station.
    if (state_ != Idle && own_.cref >= 0)
        SendAbort();
    // Must follow the abort above, which still needs the old reference.
    own_.cref = OwnC2Connection::None;
    fdl_.Abandon(FdlUser::Scan);
    // Parse takes the directory from this cache, so entries from an earlier scan of the address
    // must not survive.
    cache_.Clear(address);
    address_ = address;
    mode_ = mode;
    present_ = false;
    lastLogged_ = Idle;
    state_ = Diagnose;
}

// The basic mode ends before it asks for rows, so anything but the topo mode can use the advanced
// table.
std::span<const scan::ProfileRow> SlaveScan::Rows() const
{
    if (mode_ == scan::ModeTopo)
        return scan::TopoRows;
    return scan::AdvancedRows;
}

void SlaveScan::SendAbort()
{
    const std::uint8_t record[zdclient::C2AbortBytes] = {0, static_cast<std::uint8_t>(own_.cref), 0, 0};
    // Cleared before sending, so that it can only become true for this abort. A failed send sets
    // it at once, because no confirmation would follow to end the wait.
    own_.aborted = false;
    if (client_.SendV1C2Abort(0, record) < 0)
        own_.aborted = true;
}

// Sends one read on the scan's connection and marks it pending with readState 0; the waiting
// states then look for a positive value (answered) or a negative one (failed). Returns -1 when the
// request could not be sent.
int SlaveScan::ReadRequest(unsigned slot, unsigned index)
{
    std::array<std::uint8_t, zdclient::C2RecordBytes> record {};
    record[1] = static_cast<std::uint8_t>(own_.cref);
    record[3] = static_cast<std::uint8_t>(slot);
    record[4] = static_cast<std::uint8_t>(index);
    record[5] = static_cast<std::uint8_t>(std::clamp(own_.maxLength, 0, qvm::MaxC2DataLength));
    own_.readState = 0;
    return client_.SendV1C2ReadReq(0, record) < 0 ? -1 : 0;
}

// Trusts the length byte only as far as bytes were received: a 15-byte answer that claims 20 data
// bytes yields 15 - 9 = 6. The result is a view of the last answer, so use it before another one
// replaces it.
std::span<const std::uint8_t> SlaveScan::ReadData() const
{
    const std::span<const std::uint8_t> p = own_.lastReadAnswer;
    if (p.size() < ReadDataByte)
        return {};
    const std::size_t length = std::min<std::size_t>(*readU8(p, ReadLengthByte), p.size() - ReadDataByte);
    return p.subspan(ReadDataByte, length);
}

void SlaveScan::Report(std::string_view name, std::string_view value)
{
    const std::string address = std::to_string(address_);
    context_.ParameterTree().FindOrCreatePath({prmtree::ScanResults, address})->SetValue(name, value);
    context_.SendReply(reply::PrmAdded(std::string(prmtree::ScanResults) + "." + address + "." + std::string(name), value));
}

// Returns false when the data gives no text, and the caller then leaves the placeholder in place.
// Conversion::None ends there too, so such a row is read but keeps its placeholder.
bool SlaveScan::Convert(const scan::ProfileRow& row, std::span<const std::uint8_t> data, std::string& text)
{
    switch (row.conversion) {
    case Conversion::Value:
        if (row.type == patype::VisibleString)
            text = VisibleText(data);
        else if (row.type == patype::Unsigned16)
            text = std::to_string(DecodeInteger(data, row.type));
        else
            return PaValueText(data, row.type, text) > 0;
        return true;
    case Conversion::Manufacturer: {
        const auto id = readU16be(data, 0);
        if (!id)
            return false;
        // An id the list has no name for is shown as its decimal number, so 42 becomes "42".
        if (manufacturers_.ManufacturerName(*id, 0, text) != 0)
            text = std::to_string(*id);
        return true;
    }
    case Conversion::Profile:
    case Conversion::ProfileRevision: {
        // Both values are two bytes, high byte first: 40 02 gives "16386".
        const auto value = readU16be(data, row.conversion == Conversion::Profile ? ProfileByte : ProfileRevisionByte);
        if (value)
            text = std::to_string(*value);
        return value.has_value();
    }
    case Conversion::ParentClass: {
        const auto value = readU8(data, ParentClassByte);
        if (value)
            text = std::to_string(*value);
        return value.has_value();
    }
    default:
        return false;
    }
}

void SlaveScan::Step()
{
    if (state_ == Idle)
        return;
    // Logs a state once on entry, so a wait lasting many passes adds one line only.
    if (state_ != lastLogged_) {
        char line[64];
        std::snprintf(line, sizeof line, scan::StateLogLine.data(), address_, static_cast<unsigned>(state_));
        client_.Log(traffic::Remark, line);
        lastLogged_ = state_;
    }
    const auto address = static_cast<std::uint8_t>(address_);
    switch (state_) {
    case Diagnose:
        switch (fdl_.FdlRequest(FdlUser::Scan, fdl::SapMaster, fdl::SapDiagnosis, address, {}, fdl::ServiceByte,
                                fdl::ServiceByte)) {
        // The mailbox is shared, so the state stays and the next step asks again.
        case FdlMailbox::Sent::Busy:
            return;
        case FdlMailbox::Sent::Failed:
            state_ = NotPresent;
            return;
        case FdlMailbox::Sent::Yes:
            state_ = AwaitDiagnosis;
            return;
        }
        return;
    case AwaitDiagnosis: {
        FdlAnswer answer;
        if (fdl_.FdlTakeAnswer(FdlUser::Scan, answer) != 0)
            return;
        // Without the 6 bytes of a diagnosis the slave counts as not present. The check also
        // guards the read of bytes 4 and 5 below, where 80 1D gives ident number "32797".
        if (answer.data.size() < fdl::DiagnosisBytes) {
            state_ = NotPresent;
            return;
        }
        const std::string ident = std::to_string(*readU16be(answer.data, 4));
        const std::string addressText = std::to_string(address_);
        context_.ParameterTree().FindOrCreatePath({prmtree::ScanResults, addressText})->SetValue(prmtree::IdentNr, ident);
        context_.SendReply(reply::PrmAddedIdentNr(address_, ident));
        if (mode_ == scan::ModeBasic) {
            state_ = Present;
            return;
        }
        // The client learns all names of the table first, so a parameter that cannot be read later
        // still has an entry.
        for (const scan::ProfileRow& row : Rows())
            Report(row.name, scan::Placeholder);
        state_ = Initiate;
        return;
    }
    case Initiate: {
        own_.cref = OwnC2Connection::None;
        xwkip::C2InitiateRecord record;
        record.userReference = scan::OwnUserReference;
        record.stationAddress = address;
        record.sendTimeout = scan::SendTimeout;
        // From here on a failure ends in Present, because the slave has already answered its
        // diagnosis.
        if (client_.SendV1C2Initiate(0, &record) < 0) {
            state_ = Present;
            return;
        }
        own_.initiateState = 0;
        own_.maxLength = qvm::MaxC2DataLength;
        counter_ = 0;
        state_ = AwaitCref;
        return;
    }
    case AwaitCref:
        // The connection comes up in two stages: first its reference arrives, then AwaitInitiate
        // waits for the slave's own answer.
        if (own_.cref >= 0) {
            state_ = AwaitInitiate;
        } else if (own_.cref == OwnC2Connection::SetUpFailed) {
            own_.cref = OwnC2Connection::None;
            own_.initiateState = 0;
            own_.maxLength = qvm::MaxC2DataLength;
            counter_ = 0;
            state_ = Present;
        }
        return;
    case AwaitInitiate:
        if (own_.initiateState == 1) {
            // Index 0 of the directory slot is the header, so the directory entries start at 1.
            counter_ = 1;
            state_ = ReadHeader;
        } else if (own_.initiateState < 0) {
            state_ = Present;
        }
        return;
    case ReadHeader:
        // This default stays in force when the header cannot be requested, its read fails or its
        // data is too short; the directory is then read all the same.
        directoryObjects_ = scan::DefaultDirectoryObjects;
        state_ = ReadRequest(scan::DirectorySlot, scan::DirectoryHeaderIndex) < 0 ? ReadDirectory : AwaitHeader;
        return;
    case AwaitHeader: {
        if (own_.readState == 0)
            return;
        const auto data = ReadData();
        if (own_.readState > 0 && data.size() >= scan::DirectoryHeaderMinBytes) {
            directoryObjects_ = data[scan::DirectoryObjectsByte];
            // A count outside 1 to 13 ends the scan without parameters.
            if (directoryObjects_ < 1 || directoryObjects_ > scan::DefaultDirectoryObjects) {
                state_ = Present;
                return;
            }
        }
        state_ = ReadDirectory;
        return;
    }
    case ReadDirectory:
        state_ = ReadRequest(scan::DirectorySlot, counter_) < 0 ? Present : AwaitDirectory;
        return;
    case AwaitDirectory:
        if (own_.readState == 0)
            return;
        if (own_.readState > 0) {
            ++counter_;
            // With 3 objects the indexes 1, 2 and 3 are read; the counter then reaches 4 and
            // parsing starts.
            state_ = directoryObjects_ >= counter_ ? ReadDirectory : Parse;
        } else {
            // A failure at the first index leaves nothing to parse, whereas a later one only ends
            // the reading, and what came before is used.
            state_ = counter_ == 1 ? Present : Parse;
        }
        return;
    case Parse:
        if (ParseDirectory(cache_, address_, directory_) != 0 || directory_.blocks[0].empty()) {
            state_ = Present;
            return;
        }
        // The counter changes its meaning here, from directory index to row of the table.
        counter_ = 0;
        state_ = ReadParameter;
        return;
    case ReadParameter: {
        const auto rows = Rows();
        if (counter_ >= rows.size()) {
            state_ = Present;
            return;
        }
        const scan::ProfileRow& row = rows[counter_];
        // A row of a kind the device has no block of keeps its placeholder.
        if (row.blockKind < 0 || row.blockKind >= PaDirectory::Kinds || directory_.blocks[row.blockKind].empty()) {
            ++counter_;
            return;
        }
        const PaDirectory::Block& block = directory_.blocks[row.blockKind].front();
        unsigned slot = block.slot, index = block.startIndex + row.relativeIndex;
        // Indexes run from 0 to 254 and continue in the next slot: start 250 plus relative index
        // 10 is 260, which becomes index 5 of slot + 1.
        if (index > scan::HighestIndex) {
            index -= scan::HighestIndex + 1;
            ++slot;
        }
        // A request that cannot be sent ends the scan, while a negative answer costs only its own
        // row.
        state_ = ReadRequest(slot, index) < 0 ? Present : AwaitParameter;
        return;
    }
    case AwaitParameter: {
        if (own_.readState == 0)
            return;
        if (own_.readState > 0) {
            const scan::ProfileRow& row = Rows()[counter_];
            auto data = ReadData();
            // Longer data is cut to the row's length and shorter data is dropped: for a 32-byte
            // row, 40 bytes are used up to the 32nd and 10 bytes leave the placeholder.
            data = data.first(std::min(data.size(), row.length));
            std::string text;
            if (data.size() == row.length && Convert(row, data, text))
                Report(row.name, text);
        }
        ++counter_;
        state_ = ReadParameter;
        return;
    }
    case NotPresent:
        present_ = false;
        state_ = Abort;
        return;
    case Present:
        present_ = true;
        state_ = Abort;
        return;
    case Abort:
        // Without a connection, as after a basic scan, there is nothing to abort and the closing
        // reply can follow directly.
        if (own_.cref >= 0) {
            SendAbort();
            state_ = own_.aborted ? Close : AwaitAbort;
        } else {
            state_ = Close;
        }
        return;
    case AwaitAbort:
        if (own_.aborted)
            state_ = Close;
        return;
    case Close:
        // Sent only after the abort is settled, so the client hears the result when the scan no
        // longer uses the connection.
        context_.SendReply(present_ ? reply::ScanSlaveOk(address_) : reply::ScanSlaveNotPresent(address_));
        own_.cref = OwnC2Connection::None;
        state_ = Idle;
        return;
    default:
        state_ = Idle;
        return;
    }
}

} // namespace quandrix
