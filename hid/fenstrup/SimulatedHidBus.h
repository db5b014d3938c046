#pragma once
// A USB bus with simulated head stations on it, standing in for the machine's HID devices. A
// device opens for one handle at a time, as the head station does. The bus has no device threads:
// a station answers while it takes a record, so a read that finds no answer waits out its time-out
// on the bus's clock and ends.
#include "hid/fenstrup/FenstrupApi.h"
#include "hid/fenstrup/HidBackend.h"
#include "platform/win32/Clock.h"

#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace fenstrup {

class SimulatedHeadStation;

class FENSTRUP_API SimulatedHidBus final : public HidBackend, public std::enable_shared_from_this<SimulatedHidBus> {
public:
    explicit SimulatedHidBus(win32::Clock& clock);
    ~SimulatedHidBus() override;

    void attach(std::shared_ptr<SimulatedHeadStation> station);
    void detach(const std::shared_ptr<SimulatedHeadStation>& station);
    // A station another program holds open is neither counted nor opened.
    void setHeldElsewhere(const std::shared_ptr<SimulatedHeadStation>& station, bool held);

    std::vector<HidInterfaceInfo> interfaces() override;
    std::unique_ptr<HidConnection> open(const std::string& path) override;

    // For connections: whether the station is still plugged in, and the end of an open.
    bool isAttached(const SimulatedHeadStation* station);
    void release(const SimulatedHeadStation* station);
    win32::Clock& clock() { return clock_; }

private:
    win32::Clock& clock_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<SimulatedHeadStation>> stations_;
    std::set<const SimulatedHeadStation*> open_;
    std::set<const SimulatedHeadStation*> heldElsewhere_;
};

} // namespace fenstrup
