/*
 * Carries out a head station update from the button click to the restart: choose a package, find
 * and open the one connected station, load and check the file, send application and file package,
 * then start the station. LoadAndDownload fills image_, filePackage_ and header_, which the
 * download steps read, so it has to run them after its own checks. Those steps send records
 * through hid_ and report failure as negative codes, which their callers turn into messages or a
 * status.
 */
#include "hid/ulvaster/HeadStationUpdater.h"

#include "hid/download/DownloadRecord.h"
#include "hid/ulvaster/UlvasterTexts.h"
#include "monitor/package/FilePackageCheck.h"
#include "monitor/package/PackageCodec.h"
#include "monitor/package/PackageFormat.h"
#include "platform/win32/ByteReader.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace ulvaster {

using namespace usbdownload;

namespace {

// The largest file package the head station's flash takes.
constexpr std::size_t kMaxFilePackage = 0x1000000;

// Result of LoadAndDownload when the file package does not fit the flash.
constexpr int kPackageTooLong = -900;

// DownloadPackage's result (and so the package error shown) for a file package that fails its checks.
constexpr int kFilePackageRefused = -100;

// The pattern must take exactly one int. Text beyond 127 characters is cut off.
std::string format(const char* pattern, int value)
{
    char text[128];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Returns the bytes actually read, fewer than asked at the end of the file, so callers compare the
// result with what they need.
std::size_t readUpTo(std::istream& in, std::uint8_t* into, std::size_t count)
{
    in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(in.gcount());
}

// One progress step per block, so that a whole phase ends near 95.
double progressStep(std::size_t length)
{
    // Rounds up, so one byte beyond a full block counts as another block. The minimum of one block
    // below avoids dividing by zero for empty data.
    const std::size_t blocks = (length + kBlockLength - 1) / kBlockLength;
    return 95.0 / static_cast<double>(std::max<std::size_t>(1, blocks));
}

} // namespace

HeadStationUpdater::HeadStationUpdater(UpdaterView& view) : view_(view)
{
    hid_.HidInit();
}

HeadStationUpdater::~HeadStationUpdater()
{
    hid_.HidDeInit();
}

// Each return path enables the button again, and those after a successful open close the device
// first. A new path has to do the same.
void HeadStationUpdater::btnDoUpdateCbClick(bool withSender)
{
    view_.setUpdateButtonEnabled(false);
    updateFinished_ = false;
    view_.setStatus(kSelectPackage);
    const auto file = view_.choosePackage(kSelectPackage);
    if (!file) {
        view_.setStatus(kNoPackageSelected);
        view_.setUpdateButtonEnabled(true);
        return;
    }
    view_.setStatus(kSearching);
    const int count = hid_.HidCountDevices();
    // Exactly one device is required because the open below takes index 0 without asking which
    // station is meant. A negative count means the search itself failed.
    if (count != 1) {
        if (count < 0) {
            view_.setStatus(kSearchError);
            view_.showMessage(kSearchError);
        } else if (count == 0) {
            view_.setStatus(kNoneFoundStatus);
            view_.showMessage(kNoneFoundMessage);
        } else {
            view_.setStatus(kMoreFoundStatus);
            view_.showMessage(kMoreFoundMessage);
        }
        view_.setUpdateButtonEnabled(true);
        return;
    }
    view_.setStatus(kConnecting);
    if (hid_.HidOpenDevice(0) != 0) {
        view_.setStatus(kConnectFailed);
        view_.showMessage(kConnectFailed);
        view_.setUpdateButtonEnabled(true);
        return;
    }
    view_.setStatus(kCopying);
    // LoadAndDownload has already shown a message for its failure, so only the status is set here.
    if (LoadAndDownload(*file) < 0) {
        view_.setStatus(kCopyFailed);
        hid_.HidCloseDevice();
        view_.setUpdateButtonEnabled(true);
        return;
    }
    if (StartHeadStation() < 0) {
        view_.setStatus(kStartFailedStatus);
        view_.showMessage(kStartFailedMessage);
        hid_.HidCloseDevice();
        view_.setUpdateButtonEnabled(true);
        return;
    }
    hid_.HidCloseDevice();
    // Set only after the station has acknowledged go; any earlier exit leaves it false.
    updateFinished_ = true;
    if (withSender)
        view_.showMessage(kRestartingMessage);
    view_.setUpdateButtonEnabled(true);
}

int HeadStationUpdater::LoadAndDownload(const std::string& fileName)
{
    // Cleared before anything can fail, so an early return cannot leave the package of a previous
    // run marked as checked.
    filePackage_.clear();
    filePackageChecked_ = false;
    std::ifstream in(fileName, std::ios::binary);
    if (!in.is_open()) {
        view_.showMessage(kFileNotFound);
        return -100;
    }
    const auto structureError = [&](int code) {
        view_.showMessage(kFileStructureError);
        return code;
    };
    image_.assign(package::kMaxImageLength, 0);
    // The file starts with the image length in four bytes and a check value in two. The scrambled
    // image follows, and the rest is the file package.
    std::uint8_t start[package::kImageOffset];
    const std::span<const std::uint8_t> startBytes(start);
    if (readUpTo(in, start, 4) < 4)
        return structureError(-200);
    imageLength_ = *win32::readU32le(startBytes, package::kImageLengthOffset);
    // Below the boot area and the application's leading sum there is no application to prepare.
    if (imageLength_ > package::kMaxImageLength || imageLength_ < package::kMinImageLength)
        return structureError(-300);
    if (readUpTo(in, start + 4, 2) < 2)
        return structureError(-400);
    const std::uint16_t checkValue = *win32::readU16le(startBytes, package::kImageCheckOffset);
    // The length was checked against the maximum above, so the read stays within image_.
    if (readUpTo(in, image_.data(), imageLength_) < imageLength_)
        return structureError(-500);
    const std::span<std::uint8_t> image(image_.data(), imageLength_);
    package::unscrambleImage(image);
    // The check value belongs to the unscrambled image, so this comparison has to follow
    // unscrambleImage.
    if (package::imageCheckValue(image) != checkValue)
        return structureError(-600);
    // Makes room for the largest package first; the second resize then trims it to the bytes the
    // file really had.
    filePackage_.resize(kMaxFilePackage);
    filePackage_.resize(readUpTo(in, filePackage_.data(), kMaxFilePackage));
    // A longer file package would be cut short without a word and reach the head station damaged.
    if (filePackage_.size() == kMaxFilePackage && in.peek() != std::char_traits<char>::eof())
        return structureError(kPackageTooLong);
    in.close();
    // The whole file package is checked before the first record goes out, so a package refused
    // here leaves the head station untouched.
    if (CheckFilePackage() != 0) {
        view_.showMessage(format(kPackageError, kFilePackageRefused));
        return -800;
    }
    filePackageChecked_ = true;

    // The application is sent and programmed before the file package, so a failure in the second
    // step leaves the station with the new application already programmed.
    const int application = DownloadApplication();
    if (application < 0) {
        view_.showMessage(format(kApplicationError, application));
        return -700;
    }
    const int package = DownloadPackage();
    if (package < 0) {
        view_.showMessage(format(kPackageError, package));
        return -800;
    }
    return 0;
}

// A missing reply, a refusal and a wrong check sum all give false. The bytes are looked at only
// once a record has been received.
bool HeadStationUpdater::ReplyGood()
{
    Record reply{};
    return hid_.HidReceiveRecord(reply) == 0 && reply[kCommandOffset] == kAcknowledge && HidComm::RecordSumCheck(reply) == 0;
}

// Sends the blocks and then the end record, and waits for a single reply after it. The three codes
// let the caller tell a failed block, a failed end record and a bad or missing reply apart.
int HeadStationUpdater::Transfer(std::uint8_t command, const std::vector<std::uint8_t>& data, int sendFailure,
    int endFailure, int replyFailure)
{
    const double step = progressStep(data.size());
    const auto records = DownloadRecord::transfer(command, data);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const bool end = i + 1 == records.size();
        if (!end)
            view_.progressAdvance(step);
        // The first failed send abandons the transfer, with the remaining records unsent.
        if (hid_.HidSendRecord(records[i].bytes()) != 0)
            return end ? endFailure : sendFailure;
    }
    return ReplyGood() ? 0 : replyFailure;
}

int HeadStationUpdater::DownloadApplication()
{
    view_.progressShow(kUpdatingApplication);
    const auto application = package::prepareApplication(std::span<const std::uint8_t>(image_.data(), imageLength_));
    int result = Transfer(CMD_COPY_APP_TO_RAM, application, -100, -200, -300);
    // The program command goes out only after the copy to RAM was acknowledged, since it is that
    // copy the station programs. Results -400 and -500 mean the command was not sent or not
    // acknowledged.
    if (result == 0) {
        if (hid_.HidSendRecord(DownloadRecord::command(CMD_APP_PROG).bytes()) != 0)
            result = -400;
        else if (!ReplyGood())
            result = -500;
    }
    view_.progressClose();
    return result;
}

// Each step runs only while result is still 0, so the first failure is kept and every outcome
// reaches progressClose.
int HeadStationUpdater::DownloadPackage()
{
    view_.progressShow(kUpdatingPackage);
    // Only a file package that passed its checks when the file was read is sent.
    int result = filePackageChecked_ ? 0 : kFilePackageRefused;
    // No reply is awaited for the image address. It has to precede the blocks, which the simulated
    // station otherwise refuses at the end record.
    if (result == 0 && hid_.HidSendRecord(DownloadRecord::setImageAddress().bytes()) != 0)
        result = -200;
    if (result == 0)
        result = Transfer(CMD_COPY_FILE_TO_FLASH, filePackage_, -300, -400, -500);
    if (result == 0) {
        // header_ was copied by CheckFilePackage when the file was loaded.
        const std::span<const std::uint8_t> header(header_);
        char text[160];
        std::snprintf(text, sizeof text, kPackageOk, static_cast<unsigned>(header_[package::kVersionHighOffset]),
            static_cast<unsigned>(header_[package::kVersionLowOffset]),
            *win32::readU32le(header, package::kFileCountOffset),
            *win32::readU32le(header, package::kDataLengthOffset));
        view_.setStatus(text);
    }
    view_.progressClose();
    return result;
}

// The codes tell the kinds of failure apart, but LoadAndDownload tests only for nonzero and shows
// kFilePackageRefused for each.
int HeadStationUpdater::CheckFilePackage()
{
    namespace pkg = package;
    switch (pkg::checkFilePackage(filePackage_, pkg::FilePackageRules::Loose)) {
    case pkg::kNoError:
        break;
    case pkg::kInvalidPackageChecksum:
        return -200;
    case pkg::kInvalidFileCount:
    case pkg::kInvalidFileHeader:
        return -301;
    case pkg::kInvalidFileSize:
    case pkg::kInvalidFileChecksum:
        return -302;
    default: // no whole header, its magic, or a data length past the bytes read
        return -100;
    }
    // Reached only after the check has passed, so a whole header is there to copy.
    std::copy_n(filePackage_.begin(), pkg::kHeaderLength, header_);
    return 0;
}

// Gives -100 when go could not be sent and -200 when it was not acknowledged; the click handler
// looks only at the sign.
int HeadStationUpdater::StartHeadStation()
{
    if (hid_.HidSendRecord(DownloadRecord::command(CMD_APP_GO).bytes()) != 0)
        return -100;
    return ReplyGood() ? 0 : -200;
}

} // namespace ulvaster
