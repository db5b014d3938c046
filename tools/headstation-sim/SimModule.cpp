/*
 * Answers the service side's acyclic requests from a module's state and drives the flash chip
 * behind it. Flash writes and transactions both end in Spi, which hands the bytes to the chip; a
 * write drops the reply. Control bytes pass through ControlWritten, which enters or leaves
 * programming mode and starts the DONE countdown. That countdown advances in Read, so reading the
 * DONE object changes state. The configuration stays as given, while version data is changed in a
 * copy of its own.
 */
#include "tools/headstation-sim/SimModule.h"

#include <algorithm>

namespace headstation {

namespace {

constexpr std::size_t kModuleInformationBytes = 157;
constexpr std::uint8_t kDescriptorTable = 1;
constexpr std::uint8_t kSecProcType = 19;

void putLe(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Copies at most 63 bytes, so a 64-byte text field in a zeroed buffer keeps its closing zero. The
// two names rely on this: 29 + 64 = 93 is where the second starts, and 93 + 64 = 157 is the end of
// the reply.
void putText(std::vector<std::uint8_t>& bytes, std::size_t offset, const std::string& text)
{
    const std::size_t length = std::min<std::size_t>(text.size(), 63);
    std::copy_n(text.begin(), length, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::optional<std::vector<std::uint8_t>> slice(const std::vector<std::uint8_t>& object, std::uint32_t offset, std::size_t length)
{
    // Testing the offset first keeps the unsigned subtraction from wrapping. A zero length at the
    // very end is valid and gives an empty result, which is different from no result.
    if (offset > object.size() || object.size() - offset < length)
        return std::nullopt;
    return std::vector<std::uint8_t>(object.begin() + offset, object.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

} // namespace

// The parameter is moved from first, so the later steps must read config_ and not config. This
// works because config_ is declared ahead of secProcData_.
SimModule::SimModule(SimModuleConfig config)
    : config_(std::move(config))
    , secProcData_(config_.secProcData)
{
    if (config_.flash == SimFlashKind::M25P)
        m25p_ = std::make_unique<SimM25PFlash>(config_.m25p);
    else if (config_.flash == SimFlashKind::AT45)
        at45_ = std::make_unique<SimAT45Flash>(config_.at45);
}

std::vector<std::uint8_t> SimModule::ModuleInformation() const
{
    // Bytes not set below, such as 0 and the gaps between the fields, go out as zero.
    std::vector<std::uint8_t> info(kModuleInformationBytes, 0);
    info[1] = config_.infoType;
    putLe(info, 2, config_.vendorId, 2);
    putLe(info, 6, config_.moduleId, 2);
    putLe(info, 10, config_.revision, 2);
    putLe(info, 12, config_.serial, 4);
    putText(info, 29, config_.vendorName);
    putText(info, 93, config_.productName);
    return info;
}

std::vector<std::uint8_t> SimModule::DescriptorTable() const
{
    std::vector<std::uint8_t> table(2 * config_.descriptorCount, 0);
    // Two bytes per entry, type first and the second left 0. The filler types run from 1 to 7 and
    // so can't be mistaken for type 19. A negative secProcEntry matches no entry.
    for (unsigned i = 0; i < config_.descriptorCount; ++i)
        table[2 * i] = static_cast<int>(i) == config_.secProcEntry ? kSecProcType : static_cast<std::uint8_t>(1 + i % 7);
    return table;
}

std::optional<std::vector<std::uint8_t>> SimModule::Read(std::uint8_t index, std::uint32_t offset, std::uint8_t attribute, std::size_t length)
{
    // The entry number in the descriptor table is also the object index of the descriptor. The
    // sign is tested before the cast, since a negative number would turn into a huge unsigned one.
    const bool secProc = config_.secProcEntry >= 0 && static_cast<unsigned>(config_.secProcEntry) < config_.descriptorCount
        && index == config_.secProcEntry;
    if (index == kDescriptorTable && attribute == 0)
        return slice(DescriptorTable(), offset, length);
    if (secProc) {
        switch (attribute) {
        case 5:
            return slice({config_.secProcGroup}, offset, length);
        case 6:
            return slice({config_.secProcSubgroup}, offset, length);
        case 2: {
            // The length leaves out two bytes of the block: the default six bytes are reported as
            // 4, sent as 04 00. A block shorter than two bytes reports 0.
            const auto dataLength = static_cast<std::uint16_t>(secProcData_.size() >= 2 ? secProcData_.size() - 2 : 0);
            return slice({static_cast<std::uint8_t>(dataLength & 0xFF), static_cast<std::uint8_t>(dataLength >> 8)}, offset, length);
        }
        case 9:
            return slice(secProcData_, offset, length);
        default:
            return std::nullopt;
        }
    }
    if (attribute != 0)
        return std::nullopt;
    if (config_.flash != SimFlashKind::None && index == config_.controlObject)
        return slice(controlBytes_, offset, length);
    if (config_.flash != SimFlashKind::None && index == config_.doneObject) {
        // The read that brings the count to 0 already shows DONE. With doneDelayReads = 2, the
        // first read after the release shows it clear and the second shows it set. The count then
        // goes back to -1, so this happens once per start.
        if (bootReads_ > 0)
            --bootReads_;
        if (bootReads_ == 0) {
            done_ = true;
            bootReads_ = -1;
        }
        std::vector<std::uint8_t> status(8, 0);
        if (done_)
            status[config_.doneOffset % status.size()] = static_cast<std::uint8_t>(1u << (config_.doneBit & 7));
        return slice(status, offset, length);
    }
    return std::nullopt;
}

bool SimModule::Write(std::uint8_t index, std::uint32_t offset, std::uint8_t attribute, std::uint8_t option, std::span<const std::uint8_t> data)
{
    const bool secProc = config_.secProcEntry >= 0 && static_cast<unsigned>(config_.secProcEntry) < config_.descriptorCount
        && index == config_.secProcEntry;
    if (secProc && attribute == 9) {
        if (offset > secProcData_.size() || secProcData_.size() - offset < data.size())
            return false;
        // Only writes with option 1 count towards the limit. A limit of 0 refuses the first one,
        // and a refused write leaves the data unchanged.
        if (option == 1 && config_.acceptedVersionWrites >= 0 && versionWrites_ >= static_cast<unsigned>(config_.acceptedVersionWrites))
            return false;
        std::copy(data.begin(), data.end(), secProcData_.begin() + offset);
        if (option == 1)
            ++versionWrites_;
        return true;
    }
    if (attribute != 0 || config_.flash == SimFlashKind::None)
        return false;
    if (index == config_.flashObject) {
        Spi(data);
        return true;
    }
    if (index == config_.controlObject) {
        if (offset > controlBytes_.size() || controlBytes_.size() - offset < data.size())
            return false;
        // Bytes take effect one by one in ascending order, as if written singly, so one write can
        // both enter programming mode and release it if it covers bytes that do so.
        for (std::size_t i = 0; i < data.size(); ++i) {
            controlBytes_[offset + i] = data[i];
            ControlWritten(index, static_cast<std::uint32_t>(offset + i), data[i]);
        }
        return true;
    }
    return false;
}

// The offset has no effect here; the flash address travels inside the SPI bytes.
std::optional<std::vector<std::uint8_t>> SimModule::Transaction(std::uint8_t index, std::uint32_t, std::uint8_t attribute,
    std::span<const std::uint8_t> data)
{
    if (config_.flash == SimFlashKind::None || index != config_.flashObject || attribute != 0)
        return std::nullopt;
    return Spi(data);
}

// The first byte of a frame is a prefix for the interface and never reaches the chip. It is echoed
// in the reply, which keeps the reply as long as the frame and each chip byte at the position of
// the byte sent.
std::vector<std::uint8_t> SimModule::Spi(std::span<const std::uint8_t> frame)
{
    ++spiFrames_;
    std::vector<std::uint8_t> reply(frame.size(), 0xFF);
    if (frame.empty())
        return reply;
    reply[0] = frame[0];
    auto transfer = [&](std::span<const std::uint8_t> out) {
        if (m25p_)
            return m25p_->Transfer(out);
        if (at45_)
            return at45_->Transfer(out);
        return std::vector<std::uint8_t>(out.size(), 0xFF);
    };
    std::span<const std::uint8_t> spi = frame.subspan(1);
    std::size_t at = 1;
    // Prefix 1: the leading write enable goes out as a command of its own.
    if (frame[0] == 1 && !spi.empty() && spi[0] == 0x06) {
        // The M25P chip takes one command per cycle, so sent together the 0x06 would swallow the
        // program or erase behind it. For 01 06 D8 and an address, the chip sees 06 alone and then
        // D8 with its address.
        reply[at++] = transfer(spi.first(1))[0];
        spi = spi.subspan(1);
    }
    const std::vector<std::uint8_t> in = transfer(spi);
    std::copy(in.begin(), in.end(), reply.begin() + static_cast<std::ptrdiff_t>(at));
    return reply;
}

void SimModule::ControlWritten(std::uint8_t, std::uint32_t offset, std::uint8_t value)
{
    bool enter = false;
    bool release = false;
    if (config_.flash == SimFlashKind::M25P && offset == config_.controlOffset) {
        enter = value == 0; // ProgB is active low
        release = value == 1;
    } else if (config_.flash == SimFlashKind::AT45 && offset == 0) {
        // With the default bits, c is 0x01 and cde is 0x07. Entering needs exactly 0x01, while
        // release ignores other bits, so 0x0F releases too.
        const auto c = static_cast<std::uint8_t>(1u << (config_.bitC & 7));
        const auto cde = static_cast<std::uint8_t>(c | (1u << (config_.bitD & 7)) | (1u << (config_.bitE & 7)));
        enter = value == c;
        release = (value & cde) == cde;
    }
    if (enter) {
        programming_ = true;
        // Entering again while the processor is starting cancels that start.
        bootReads_ = -1;
        if (config_.doneFault != DoneFault::NeverClears)
            done_ = false;
    } else if (release && programming_) {
        // A release counts only after programming mode was entered. With NeverClears, DONE is
        // still set here, so no countdown starts.
        programming_ = false;
        if (config_.doneFault != DoneFault::NeverSets && !done_)
            bootReads_ = std::max(config_.doneDelayReads, 1);
    }
}

std::vector<std::uint8_t> SimModule::FlashContents() const
{
    if (m25p_)
        return m25p_->Memory();
    if (at45_)
        return at45_->Memory();
    return {};
}

} // namespace headstation
