/*
 * Finds a device among the backend's interfaces, opens it and moves reports through the resulting
 * connection, turning outcomes into HID_* codes. Open stores the report lengths against which the
 * interrupt transfers check their buffers, so these transfers need a successful Open first.
 * Construction and Close both go through Reset, which returns the object to its state without a
 * device. Nothing here locks, so calls on one handle from several threads must be serialised by
 * the caller.
 */
#include "hid/fenstrup/HIDDevice.h"

#include "hid/fenstrup/Fenstrup.h"

#include <algorithm>
#include <cstring>

namespace fenstrup {

namespace {

// Only the first 64 HID interfaces are ever looked at.
constexpr std::size_t kMaxInterfaceIndex = 64;
// hidraw has no per-open count of input buffers; reads may ask for as many reports as Windows
// XP and later allow.
constexpr std::uint16_t kMaxReportRequest = 512;

int statusCode(TransferStatus status)
{
    switch (status) {
    case TransferStatus::Ok: return HID_OK;
    case TransferStatus::TimedOut: return HID_ERR_TIMEOUT;
    case TransferStatus::Failed: break;
    }
    // Returning after the switch instead of from a default label lets the compiler warn when a new
    // status is left out.
    return HID_ERR_TRANSFER;
}

} // namespace

CHIDDevice::CHIDDevice(std::shared_ptr<HidBackend> backend) : backend_(std::move(backend))
{
    Reset();
}

CHIDDevice::~CHIDDevice() = default;

void CHIDDevice::Reset()
{
    // Destroying the connection is what releases the device. ReadTimeout and WriteTimeout are
    // deliberately not touched here, so they carry over to the next Open.
    DeviceHandle.reset();
    IsOpen = false;
    InputReportLength = OutputReportLength = FeatureReportLength = 0;
    MaxReportRequest = kMaxReportRequest;
}

std::unique_ptr<HidConnection> CHIDDevice::OpenNumbered(int index, std::uint16_t vendorId, std::uint16_t productId)
{
    auto interfaces = backend_->interfaces();
    // The cut comes before the ids are compared, so a matching device in position 65 is not found
    // even if it is the only match.
    interfaces.resize(std::min(interfaces.size(), kMaxInterfaceIndex));
    int number = 0;
    for (const auto& info : interfaces) {
        if (info.vendorId != vendorId || info.productId != productId)
            continue;
        // Interfaces that fail to open do not use up a number: if the first of three matches is
        // held elsewhere, index 0 is the second and index 1 the third. Connections that are passed
        // over close at the end of their turn.
        auto connection = backend_->open(info.path);
        if (!connection)
            continue;
        if (number++ == index)
            return connection;
    }
    return nullptr;
}

int CHIDDevice::GetConnectedDeviceNum(std::uint16_t vendorId, std::uint16_t productId)
{
    auto interfaces = backend_->interfaces();
    interfaces.resize(std::min(interfaces.size(), kMaxInterfaceIndex));
    int count = 0;
    // Each match is opened and closed again at once, the same test as in OpenNumbered, so a count
    // of 2 means that indexes 0 and 1 are valid as long as the devices do not change in between.
    for (const auto& info : interfaces)
        if (info.vendorId == vendorId && info.productId == productId && backend_->open(info.path))
            ++count;
    return count;
}

int CHIDDevice::GetSerialString(int index, std::uint16_t vendorId, std::uint16_t productId, char* buffer, int bufferLength)
{
    if (!buffer || bufferLength <= 0)
        return HID_ERR_LENGTH;
    if (index < 0)
        return HID_ERR_NO_DEVICE;
    // This connection is separate from DeviceHandle and closes on return, so a serial number can
    // be read without Open and without disturbing an open device.
    auto connection = OpenNumbered(index, vendorId, productId);
    if (!connection)
        return HID_ERR_NO_DEVICE;
    auto serial = connection->serialNumber();
    if (!serial)
        return HID_ERR_NO_DEVICE;
    if (serial->size() >= kSerialCharacters)
        serial->resize(kSerialCharacters - 1);
    // Always terminated: a serial number longer than the buffer is cut, never left open-ended.
    std::memset(buffer, 0, static_cast<std::size_t>(bufferLength));
    // One byte is kept for the terminating zero: with bufferLength 4, "ABCDEF" comes back as
    // "ABC".
    const std::size_t room = static_cast<std::size_t>(bufferLength) - 1;
    // Only the low byte of each wide character is kept, so text outside U+0000 to U+00FF does not
    // survive.
    for (std::size_t i = 0; i < std::min(room, serial->size()) && (*serial)[i] != 0; ++i)
        buffer[i] = static_cast<char>((*serial)[i] & 0xFF);
    return HID_OK;
}

int CHIDDevice::Open(int index, std::uint16_t vendorId, std::uint16_t productId, std::uint16_t inputBuffers)
{
    if (IsOpen)
        return HID_ERR_ALREADY_OPEN;
    if (index < 0)
        return HID_ERR_NO_DEVICE;
    auto connection = OpenNumbered(index, vendorId, productId);
    if (!connection)
        return HID_ERR_NO_DEVICE;
    DeviceHandle = std::move(connection);
    IsOpen = true;
    // Without lengths the device still counts as open. Feature reports work, but the interrupt
    // transfers answer HID_ERR_LENGTH because the lengths stay 0.
    if (const auto lengths = DeviceHandle->reportLengths()) {
        if (lengths->input)
            InputReportLength = lengths->input;
        if (lengths->output)
            OutputReportLength = lengths->output;
        if (lengths->feature)
            FeatureReportLength = lengths->feature;
        // The caller can raise the limit but not lower it: 64 leaves it at 512, 1000 makes it
        // 1000.
        MaxReportRequest = std::max(MaxReportRequest, inputBuffers);
    }
    return HID_OK;
}

int CHIDDevice::Close()
{
    if (!IsOpen)
        return HID_ERR_NOT_OPEN;
    const bool valid = DeviceHandle != nullptr;
    Reset();
    return valid ? HID_OK : HID_ERR_INVALID_HANDLE;
}

int CHIDDevice::IsOpened()
{
    if (IsOpen && DeviceHandle)
        return 1;
    if (IsOpen)
        Reset();
    return 0;
}

int CHIDDevice::SetFeatureReport(const std::uint8_t* buffer, int length)
{
    if (!IsOpen)
        return HID_ERR_NOT_OPEN;
    if (!buffer || length <= 0 || !DeviceHandle)
        return HID_ERR_TRANSFER;
    return DeviceHandle->setFeature({buffer, static_cast<std::size_t>(length)}) ? HID_OK : HID_ERR_TRANSFER;
}

int CHIDDevice::GetFeatureReport(std::uint8_t* buffer, int length)
{
    if (!buffer || length <= 0)
        return IsOpen ? HID_ERR_TRANSFER : HID_ERR_NOT_OPEN;
    // The first byte tells the device which report is wanted, so it has to outlast the clearing
    // below. On a handle that is not open the buffer is left as it was.
    const std::uint8_t reportId = buffer[0];
    if (!IsOpen)
        return HID_ERR_NOT_OPEN;
    std::memset(buffer, 0, static_cast<std::size_t>(length));
    buffer[0] = reportId;
    if (!DeviceHandle)
        return HID_ERR_TRANSFER;
    return DeviceHandle->getFeature({buffer, static_cast<std::size_t>(length)}) ? HID_OK : HID_ERR_TRANSFER;
}

int CHIDDevice::SetReportInterrupt(const std::uint8_t* buffer, int length)
{
    // A report may be shorter than the device's longest one but not longer; both lengths include
    // the id byte.
    if (!buffer || length <= 0 || length > OutputReportLength)
        return HID_ERR_LENGTH;
    if (!IsOpened())
        return HID_ERR_NOT_OPEN;
    return statusCode(DeviceHandle->write({buffer, static_cast<std::size_t>(length)}, WriteTimeout));
}

int CHIDDevice::GetReportInterrupt(std::uint8_t* buffer, int bufferLength, int reportCount, int* bytesRead)
{
    // The product is taken in 64 bits because both factors can reach 65535, and 65535 x 65535 does
    // not fit an int. For example, 4 reports of 65 bytes need a buffer of at least 260.
    if (!buffer || bufferLength < 0 || reportCount <= 0 || reportCount > MaxReportRequest
        || static_cast<long long>(bufferLength) < static_cast<long long>(reportCount) * InputReportLength)
        return HID_ERR_LENGTH;
    std::memset(buffer, 0, static_cast<std::size_t>(bufferLength));
    if (!IsOpened())
        return HID_ERR_NOT_OPEN;
    // With a length of 0 the size check above accepts any buffer. Stopping here keeps a backend
    // from being asked for empty reports, for which the reportLength - 1 in HidapiConnection::read
    // would wrap around.
    if (InputReportLength == 0)
        return HID_ERR_LENGTH;
    std::size_t got = 0;
    const std::size_t wanted = static_cast<std::size_t>(reportCount) * InputReportLength;
    const int result = statusCode(DeviceHandle->read({buffer, wanted}, InputReportLength,
        static_cast<std::size_t>(reportCount), ReadTimeout, got));
    // The count is stored only on success, so callers must not rely on *bytesRead after an error.
    if (result == HID_OK && bytesRead)
        *bytesRead = static_cast<int>(got);
    return result;
}

int CHIDDevice::FlushBuffers()
{
    return IsOpened() && DeviceHandle->flushInput() ? 1 : 0;
}

} // namespace fenstrup
