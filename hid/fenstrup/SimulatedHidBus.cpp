/*
 * Presents simulated head stations through the HID backend interface: the bus lists stations in
 * update mode and hands out one connection for each at a time, and the connection passes reports
 * directly to and from its station. The bus notes open stations by address, and the connection's
 * destructor removes the note. A connection shares ownership of bus and station, so both stay
 * alive while it exists, even after a detach.
 */
#include "hid/fenstrup/SimulatedHidBus.h"

#include "hid/fenstrup/SimulatedHeadStation.h"

#include <algorithm>
#include <cstdio>

namespace fenstrup {

namespace {

class SimulatedConnection final : public HidConnection {
public:
    SimulatedConnection(std::shared_ptr<SimulatedHidBus> bus, std::shared_ptr<SimulatedHeadStation> station)
        : bus_(std::move(bus)), station_(std::move(station))
    {
    }
    ~SimulatedConnection() override { bus_->release(station_.get()); }

    std::optional<HidReportLengths> reportLengths() override { return station_->reportLengths(); }
    std::optional<std::wstring> serialNumber() override { return station_->serialNumber(); }

    TransferStatus write(std::span<const std::uint8_t> report, int) override
    {
        if (!bus_->isAttached(station_.get()))
            return TransferStatus::Failed;
        station_->receiveReport(report);
        return TransferStatus::Ok;
    }

    TransferStatus read(std::span<std::uint8_t> buffer, std::size_t reportLength, std::size_t reportCount,
        int timeoutMs, std::size_t& bytesRead) override
    {
        bytesRead = 0;
        // Being attached is what counts here, not update mode, so the answer to go can still be
        // read once the station has started.
        if (!bus_->isAttached(station_.get()))
            return TransferStatus::Failed;
        // Each report gets a slot of reportLength bytes. If three reports of 65 are wanted and one
        // is queued, the read times out with bytesRead at 65 and that report in the buffer.
        for (std::size_t n = 0; n < reportCount; ++n) {
            const auto report = station_->nextReport();
            if (!report) {
                if (timeoutMs < 0) {
                    // Nothing is on its way, so a read without a time-out would never return.
                    std::fprintf(stderr, "simulated head station: read without time-out and no answer pending\n");
                    return TransferStatus::Failed;
                }
                bus_->clock().sleepFor(std::chrono::milliseconds(timeoutMs));
                return TransferStatus::TimedOut;
            }
            // A shorter reportLength cuts the report. The buffer must have room for reportCount
            // times reportLength bytes.
            const std::size_t count = std::min(reportLength, report->size());
            std::copy_n(report->begin(), count, buffer.begin() + static_cast<std::ptrdiff_t>(n * reportLength));
            bytesRead += count;
        }
        return TransferStatus::Ok;
    }

    // The head station in update mode has no feature reports.
    bool setFeature(std::span<const std::uint8_t>) override { return false; }
    bool getFeature(std::span<std::uint8_t>) override { return false; }

    bool flushInput() override
    {
        while (station_->nextReport()) {
        }
        return true;
    }

private:
    std::shared_ptr<SimulatedHidBus> bus_;
    std::shared_ptr<SimulatedHeadStation> station_;
};

} // namespace

SimulatedHidBus::SimulatedHidBus(win32::Clock& clock) : clock_(clock) {}

SimulatedHidBus::~SimulatedHidBus() = default;

void SimulatedHidBus::attach(std::shared_ptr<SimulatedHeadStation> station)
{
    std::lock_guard lock(mutex_);
    stations_.push_back(std::move(station));
}

void SimulatedHidBus::detach(const std::shared_ptr<SimulatedHeadStation>& station)
{
    std::lock_guard lock(mutex_);
    // An open connection keeps its entry in open_, so a station attached again cannot be opened
    // until that connection is gone.
    std::erase(stations_, station);
}

void SimulatedHidBus::setHeldElsewhere(const std::shared_ptr<SimulatedHeadStation>& station, bool held)
{
    std::lock_guard lock(mutex_);
    if (held)
        heldElsewhere_.insert(station.get());
    else
        heldElsewhere_.erase(station.get());
}

std::vector<HidInterfaceInfo> SimulatedHidBus::interfaces()
{
    std::lock_guard lock(mutex_);
    std::vector<HidInterfaceInfo> list;
    // Held and open stations are listed too; it is open that turns them down.
    for (const auto& station : stations_)
        if (station->inUpdateMode())
            list.push_back({station->path(), SimulatedHeadStation::kVendorId, SimulatedHeadStation::kProductId});
    return list;
}

std::unique_ptr<HidConnection> SimulatedHidBus::open(const std::string& path)
{
    // The station's lock is taken inside the bus's lock. Stations never call the bus, so the two
    // cannot be taken in the opposite order.
    std::lock_guard lock(mutex_);
    for (const auto& station : stations_) {
        if (station->path() != path || !station->inUpdateMode())
            continue;
        if (open_.count(station.get()) || heldElsewhere_.count(station.get()))
            return nullptr;
        open_.insert(station.get());
        // shared_from_this needs the bus to be owned by a shared_ptr already; otherwise it throws.
        return std::make_unique<SimulatedConnection>(shared_from_this(), station);
    }
    return nullptr;
}

bool SimulatedHidBus::isAttached(const SimulatedHeadStation* station)
{
    std::lock_guard lock(mutex_);
    return std::any_of(stations_.begin(), stations_.end(), [&](const auto& s) { return s.get() == station; });
}

void SimulatedHidBus::release(const SimulatedHeadStation* station)
{
    std::lock_guard lock(mutex_);
    open_.erase(station);
}

} // namespace fenstrup
