/*
 * Reaches the machine's HID devices through hidapi. The backend starts the library, lists
 * interfaces and opens one by path; the connection it returns owns the hid_device and closes it
 * when destroyed. On opening, the report descriptor is read once, and its layout later supplies
 * the report lengths and tells read whether an id byte must be added. A backend has to outlive its
 * connections because its destructor shuts the library down; CHIDDevice sees to this by declaring
 * backend_ before DeviceHandle.
 */
#include "hid/fenstrup/HidapiBackend.h"

#include "hid/fenstrup/ReportDescriptor.h"

#include <hidapi/hidapi.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fenstrup {

namespace {

// Flushing drains what is queued; a device that keeps sending is not waited out for ever.
constexpr int kMaxFlushReads = 1024;

// hidapi 0.13 does not hand out the report descriptor; hidraw shows it in sysfs beside the node.
std::optional<ReportLayout> layoutOf(const std::string& path)
{
    // Only the last part of the path is used: /dev/hidraw3 leads to
    // /sys/class/hidraw/hidraw3/device/report_descriptor. If that cannot be read, the device still
    // opens, but without a layout.
    const auto node = std::filesystem::path(path).filename();
    std::ifstream in(std::filesystem::path("/sys/class/hidraw") / node / "device" / "report_descriptor", std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::uint8_t> descriptor((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseReportDescriptor(descriptor);
}

class HidapiConnection final : public HidConnection {
public:
    // Takes over the device, which must not be null.
    HidapiConnection(hid_device* device, std::optional<ReportLayout> layout) : device_(device), layout_(layout) {}
    ~HidapiConnection() override { hid_close(device_); }

    std::optional<HidReportLengths> reportLengths() override
    {
        if (!layout_)
            return std::nullopt;
        return layout_->lengths;
    }

    std::optional<std::wstring> serialNumber() override
    {
        wchar_t text[kSerialCharacters] = {};
        if (hid_get_serial_number_string(device_, text, kSerialCharacters) != 0)
            return std::nullopt;
        // The wstring is built up to the first zero, so one is forced into the last place in case
        // the library filled the whole array.
        text[kSerialCharacters - 1] = 0;
        return std::wstring(text);
    }

    // hidraw gives a write no time-out of its own; the kernel bounds a stuck transfer.
    TransferStatus write(std::span<const std::uint8_t> report, int) override
    {
        // A partial write counts as failed, just like an error return of -1.
        const int written = hid_write(device_, report.data(), report.size());
        return written == static_cast<int>(report.size()) ? TransferStatus::Ok : TransferStatus::Failed;
    }

    TransferStatus read(std::span<std::uint8_t> buffer, std::size_t reportLength, std::size_t reportCount,
        int timeoutMs, std::size_t& bytesRead) override
    {
        using Clock = std::chrono::steady_clock;
        // One deadline covers all the reports: with 100 ms and a first report after 70 ms, the
        // second has about 30 ms left. A negative timeoutMs leaves the deadline unused.
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        // Reports without an id come from hidraw without the id byte; the callers count it, so
        // it is put back as 0.
        const bool addId = !layout_ || !layout_->numberedReports;
        bytesRead = 0;
        for (std::size_t n = 0; n < reportCount; ++n) {
            // Each report starts at its own slot even if earlier ones came in short. With a
            // reportLength of 9 the third begins at byte 18, so bytesRead is a sum of bytes
            // received and not an offset into the buffer.
            std::uint8_t* report = buffer.data() + n * reportLength;
            int wait = -1;
            // Once the deadline has passed the wait is 0, which still takes a report that is
            // already queued.
            if (timeoutMs >= 0)
                wait = static_cast<int>(std::max<long long>(0,
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
            // With an added id the data goes one byte further in and has one byte less room: for a
            // reportLength of 65, up to 64 bytes are read and 65 are counted.
            const int got = addId ? hid_read_timeout(device_, report + 1, reportLength - 1, wait)
                                  : hid_read_timeout(device_, report, reportLength, wait);
            if (got < 0)
                return TransferStatus::Failed;
            // Reports that arrived before the time-out stay in the buffer and in bytesRead.
            if (got == 0)
                return TransferStatus::TimedOut;
            if (addId)
                report[0] = 0;
            bytesRead += static_cast<std::size_t>(got) + (addId ? 1 : 0);
        }
        return TransferStatus::Ok;
    }

    bool setFeature(std::span<const std::uint8_t> report) override
    {
        return hid_send_feature_report(device_, report.data(), report.size()) >= 0;
    }

    bool getFeature(std::span<std::uint8_t> report) override
    {
        // hidapi takes the wanted report id from the first byte, so the caller must set it before
        // the call.
        return hid_get_feature_report(device_, report.data(), report.size()) >= 0;
    }

    bool flushInput() override
    {
        std::uint8_t scratch[1024];
        for (int i = 0; i < kMaxFlushReads; ++i) {
            // A time-out of 0 only polls, so a result of 0 means the queue is empty.
            const int got = hid_read_timeout(device_, scratch, sizeof scratch, 0);
            if (got < 0)
                return false;
            if (got == 0)
                return true;
        }
        // The device kept sending through all the reads, so the queue was never seen empty and the
        // flush counts as failed.
        return false;
    }

private:
    hid_device* device_;
    std::optional<ReportLayout> layout_;
};

} // namespace

// A failed start does not throw; the backend then lists no interfaces and opens none.
HidapiBackend::HidapiBackend() : initialised_(hid_init() == 0) {}

HidapiBackend::~HidapiBackend()
{
    if (initialised_)
        hid_exit();
}

std::vector<HidInterfaceInfo> HidapiBackend::interfaces()
{
    std::vector<HidInterfaceInfo> list;
    if (!initialised_)
        return list;
    // Zero for both ids matches every device; CHIDDevice does the filtering by id.
    hid_device_info* all = hid_enumerate(0, 0);
    // The entries are copied before the enumeration is freed. A missing path becomes an empty one,
    // which open refuses.
    for (const hid_device_info* info = all; info; info = info->next)
        list.push_back({info->path ? info->path : "", info->vendor_id, info->product_id});
    hid_free_enumeration(all);
    // The kernel's enumeration order is not stable; sorting by node keeps indexes the same between calls.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    // Paths compare as text, so /dev/hidraw10 comes before /dev/hidraw2.
    return list;
}

std::unique_ptr<HidConnection> HidapiBackend::open(const std::string& path)
{
    if (!initialised_ || path.empty())
        return nullptr;
    hid_device* device = hid_open_path(path.c_str());
    if (!device)
        return nullptr;
    return std::make_unique<HidapiConnection>(device, layoutOf(path));
}

} // namespace fenstrup
