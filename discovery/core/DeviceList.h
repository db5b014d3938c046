#pragma once
// The devices that answered, as the discovery window lists them, and what each reply does to them.
// Rows are sorted by serial number; a row is one device by (station type, vendor, serial, MAC), the
// last matching row taking a repeated answer. IP and name change replies update every row with their
// MAC, once: a reply equal to the previous one of its kind in this process since the last request of
// that kind (the same answer arriving through a second adapter) is ignored, and a reply for a device
// this process did not ask is dropped. A new request forgets the previous reply, so the answer to each
// request is shown, even when it repeats the last one (a wrong password twice).
#include "discovery/core/ChangeRequestLedger.h"
#include "discovery/core/DiscoveredDevice.h"
#include "discovery/core/ReplyParser.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace discovery {

// The previous IP change and name change reply taken in this process, across windows, with the
// request it answered (the ledger's request count of its kind when it arrived).
class ReplyMemory {
public:
    static ReplyMemory& Process();
    // True when fields equal the previous reply of the kind and answer the same request; otherwise
    // they become the previous one.
    bool IsRepeat(ReplyKind kind, const std::vector<std::string>& fields, std::uint64_t request = 0);

private:
    struct Previous {
        bool have = false;
        std::uint64_t request = 0;
        std::vector<std::string> fields;
    };
    std::mutex mutex_;
    Previous ipChange_;
    Previous nameChange_;
};

// Result codes of the change reply handlers besides kReplyNotAsked.
inline constexpr int kChangeHandled = 0;
inline constexpr int kChangeRepeat = 1;
inline constexpr int kChangeErrorNotice = -1;

inline constexpr char kIpChangeNotification[] = "Notification: %s\n%s, Serial: %s.\nFrom %s to %s.";

struct ReplyOutcome {
    // Dropped datagrams: kReplyEmpty, kReplyNoField, kReplyUnknownWord. Search replies: -1 too few
    // fields, 1 a row added, 0 a row updated. Change replies: kChangeHandled, kChangeRepeat,
    // kChangeErrorNotice, kReplyNotAsked.
    int code = kReplyEmpty;
    ReplyKind kind = ReplyKind::None;
    int rowsUpdated = 0;
    // A message for the user (title "Response"), shown only while the window is visible.
    bool notify = false;
    std::string notification;
};

class DeviceList {
public:
    explicit DeviceList(ChangeRequestLedger& ledger = ChangeRequestLedger::Process(),
        ReplyMemory& memory = ReplyMemory::Process());

    ReplyOutcome HandleReply(std::string_view datagram);
    int HandleDiscoverReply(const std::vector<std::string>& fields);
    ReplyOutcome HandleIpChangeReply(const std::vector<std::string>& fields);
    ReplyOutcome HandleNameChangeReply(const std::vector<std::string>& fields);

    const std::vector<DiscoveredDevice>& Rows() const { return rows_; }
    // The notification of an applied IP change: message, station type, serial, previous and new IP
    // address, in this order. The older discovery window writes a ':' after the serial.
    void SetIpChangeNotificationFormat(const char* format) { ipChangeFormat_ = format; }
    void Clear() { rows_.clear(); }
    // "1 device found." or "%u devices found.", translated.
    std::string StatusText() const;

private:
    // The checks both change replies pass before they touch a row: dropped, not asked, a repeat, an
    // error notice. False, with the outcome filled in, when the reply goes no further.
    bool admitChangeReply(ChangeKind kind, ChangeReplyForm form, const std::string& mac, const std::string& message,
        const std::vector<std::string>& fields, ReplyOutcome& outcome);
    // Runs update on every row of the MAC address and counts them in the outcome; the last row
    // updated, null when no row has the address.
    const DiscoveredDevice* updateRowsOf(const std::string& mac, const std::function<void(DiscoveredDevice&)>& update,
        ReplyOutcome& outcome);
    void sortRows();

    ChangeRequestLedger& ledger_;
    ReplyMemory& memory_;
    std::vector<DiscoveredDevice> rows_;
    const char* ipChangeFormat_ = kIpChangeNotification;
};

} // namespace discovery
