/*
 * Turns received datagrams into changes of the device rows and into messages for the user.
 * HandleReply classifies a datagram and passes its fields to one of three handlers. A search reply
 * adds or replaces a row and sorts the list again. A change reply first has to pass
 * admitChangeReply, which consults the ledger and the reply memory, and then edits the rows with
 * its MAC in place. Both of those are held by reference and must outlive the list.
 */
#include "discovery/core/DeviceList.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/base/TextUtilities.h"

#include <algorithm>
#include <climits>

namespace discovery {

namespace {

// The serial as a decimal number for sorting; 0 when it is no number.
long long serialValue(const std::string& serial)
{
    // Eighteen digits always fit in a long long, so the loop below cannot overflow; longer serials
    // sort as 0.
    if (serial.empty() || serial.size() > 18)
        return 0;
    long long value = 0;
    for (const char c : serial) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

ReplyMemory& ReplyMemory::Process()
{
    static ReplyMemory memory;
    return memory;
}

bool ReplyMemory::IsRepeat(ReplyKind kind, const std::vector<std::string>& fields, std::uint64_t request)
{
    std::lock_guard lock(mutex_);
    Previous& previous = kind == ReplyKind::IpChange ? ipChange_ : nameChange_;
    // The request number makes equal fields count as new after another request: the same text
    // under count 1 and then count 2 is no repeat.
    if (previous.have && previous.request == request && previous.fields == fields)
        return true;
    // Only the latest reply of a kind is kept, so the sequence A, B, A within one request passes
    // three times.
    previous = { true, request, fields };
    return false;
}

DeviceList::DeviceList(ChangeRequestLedger& ledger, ReplyMemory& memory) : ledger_(ledger), memory_(memory) { }

ReplyOutcome DeviceList::HandleReply(std::string_view datagram)
{
    ClassifiedReply reply = ClassifyReply(datagram);
    ReplyOutcome outcome;
    outcome.kind = reply.kind;
    outcome.code = reply.code;
    if (reply.code != 0)
        return outcome;
    switch (reply.kind) {
    case ReplyKind::Discover:
        outcome.code = HandleDiscoverReply(reply.fields);
        return outcome;
    case ReplyKind::IpChange:
        return HandleIpChangeReply(reply.fields);
    case ReplyKind::NameChange:
        return HandleNameChangeReply(reply.fields);
    case ReplyKind::None:
        break;
    }
    outcome.code = kReplyUnknownWord;
    return outcome;
}

int DeviceList::HandleDiscoverReply(const std::vector<std::string>& fields)
{
    DiscoveredDevice device;
    if (DecodeDiscoverReply(fields, &device) != 0)
        return -1;
    // Searching from the back finds the last matching row. That row is replaced as a whole, so its
    // old PreviousIpAddress is not carried over.
    const auto match = std::find_if(rows_.rbegin(), rows_.rend(),
        [&](const DiscoveredDevice& row) { return row.SameDeviceAs(device); });
    int result = 0;
    if (match == rows_.rend()) {
        rows_.push_back(std::move(device));
        result = 1;
    } else {
        *match = std::move(device);
    }
    // Sorting moves rows, so pointers and iterators taken before this call no longer name the same
    // device.
    sortRows();
    return result;
}

bool DeviceList::admitChangeReply(ChangeKind kind, ChangeReplyForm form, const std::string& mac,
    const std::string& message, const std::vector<std::string>& fields, ReplyOutcome& outcome)
{
    outcome.kind = kind == ChangeKind::IpSettings ? ReplyKind::IpChange : ReplyKind::NameChange;
    if (form == ChangeReplyForm::Dropped) {
        outcome.code = kReplyNoField;
        return false;
    }
    // Checked before the repeat memory, so a forged reply cannot hide the real one that follows.
    if (!ledger_.Expects(kind, mac)) {
        outcome.code = kReplyNotAsked;
        return false;
    }
    // IsRepeat also stores the reply, so it may run only once per reply; a second call would
    // report the reply as its own repeat.
    if (memory_.IsRepeat(outcome.kind, fields, ledger_.RequestCount(kind))) {
        outcome.code = kChangeRepeat;
        return false;
    }
    // Set before the error notice is split off, because the user sees that message too although no
    // row is touched.
    outcome.notify = true;
    if (form == ChangeReplyForm::ErrorNotice) {
        outcome.code = kChangeErrorNotice;
        outcome.notification = message;
        return false;
    }
    return true;
}

// The returned pointer leads into rows_ and holds only until the list is next changed or sorted.
const DiscoveredDevice* DeviceList::updateRowsOf(const std::string& mac,
    const std::function<void(DiscoveredDevice&)>& update, ReplyOutcome& outcome)
{
    const DiscoveredDevice* last = nullptr;
    for (DiscoveredDevice& row : rows_) {
        if (row.Mac != mac)
            continue;
        update(row);
        last = &row;
        ++outcome.rowsUpdated;
    }
    return last;
}

ReplyOutcome DeviceList::HandleIpChangeReply(const std::vector<std::string>& fields)
{
    ReplyOutcome outcome;
    const IpChangeReply reply = DecodeIpChangeReply(fields);
    if (!admitChangeReply(ChangeKind::IpSettings, reply.form, reply.Mac, reply.Message, fields, outcome))
        return outcome;
    // The old address is saved before it is overwritten, and empty fields leave the row's values
    // alone. A reply without an address therefore makes both addresses equal, and the notification
    // names the same one twice.
    const DiscoveredDevice* last = updateRowsOf(reply.Mac, [&reply](DiscoveredDevice& row) {
        row.PreviousIpAddress = row.IpAddress;
        if (!reply.IpAddress.empty())
            row.IpAddress = reply.IpAddress;
        if (!reply.Netmask.empty())
            row.Netmask = reply.Netmask;
        if (!reply.Gateway.empty())
            row.Gateway = reply.Gateway;
        // A negative value leaves the state as it was. Otherwise 0 becomes kDhcpOff (1) and 1
        // becomes kDhcpOn (2); INT_MAX is caught first because adding one would overflow.
        if (reply.Dhcp >= 0)
            row.DhcpState = reply.Dhcp == INT_MAX ? kDhcpUnknown : reply.Dhcp + 1;
    }, outcome);
    outcome.code = kChangeHandled;
    if (last) {
        // The format must take exactly these five strings. Its pointer is stored without a copy,
        // so the text must live as long as the list uses it.
        outcome.notification = monitor::FormatText(monitor::TranslateUiFormat(ipChangeFormat_).c_str(),
            reply.Message.c_str(), last->StationType.c_str(), last->Serial.c_str(), last->PreviousIpAddress.c_str(),
            last->IpAddress.c_str());
    } else {
        // The device may have left the list, for instance after Clear; its message is then shown
        // without row details.
        outcome.notification = reply.Message;
    }
    return outcome;
}

ReplyOutcome DeviceList::HandleNameChangeReply(const std::vector<std::string>& fields)
{
    ReplyOutcome outcome;
    const NameChangeReply reply = DecodeNameChangeReply(fields);
    if (!admitChangeReply(ChangeKind::Name, reply.form, reply.Mac, reply.Message, fields, outcome))
        return outcome;
    const DiscoveredDevice* last = updateRowsOf(reply.Mac, [&reply](DiscoveredDevice& row) {
        if (!reply.DeviceName.empty())
            row.DeviceName = reply.DeviceName;
    }, outcome);
    outcome.code = kChangeHandled;
    if (last) {
        // The row is read after the update, so the name shown is the new one, or the kept one when
        // the reply carried none.
        outcome.notification = monitor::FormatText(monitor::TranslateUiFormat("Notification: %s\n%s, Serial: %s\nNew device name: %s.").c_str(),
            reply.Message.c_str(), last->StationType.c_str(), last->Serial.c_str(), last->DeviceName.c_str());
    } else {
        outcome.notification = reply.Message;
    }
    return outcome;
}

std::string DeviceList::StatusText() const
{
    if (rows_.size() == 1)
        return monitor::TranslateUiText("1 device found.");
    // Also covers an empty list, which reads as 0 devices. The cast matches the %u in the format.
    return monitor::FormatText(monitor::TranslateUiFormat("%u devices found.").c_str(), static_cast<unsigned>(rows_.size()));
}

void DeviceList::sortRows()
{
    // A stable sort keeps equal values in their earlier order: serials 20, x, 3, y become x, y, 3,
    // 20, since x and y both count as 0.
    std::stable_sort(rows_.begin(), rows_.end(), [](const DiscoveredDevice& a, const DiscoveredDevice& b) {
        return serialValue(a.Serial) < serialValue(b.Serial);
    });
}

} // namespace discovery
