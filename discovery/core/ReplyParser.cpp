/*
 * Turns the raw bytes of a reply into typed records in two steps. ClassifyReply splits the
 * datagram, picks the kind from the first field and removes that field, so the decoders count from
 * 0 after the reply word. The caller then passes the fields to the decoder that matches the kind.
 * The decoders read through ReadField and ReadIntField, which answer a missing field with an empty
 * text or a fallback, so optional trailing fields need no checks of their own. No state is kept
 * between calls.
 */
#include "discovery/core/ReplyParser.h"

#include <climits>

namespace discovery {

// For example, "a;b""c"x;d in this form, opening quote included, gives two fields: a;b"cx and d. A
// text that ends in ';' gives an empty last field, since the loop runs once more with at equal to
// the size.
std::vector<std::string> SplitReply(std::string_view datagram)
{
    const std::size_t zero = datagram.find('\0');
    if (zero != std::string_view::npos)
        datagram = datagram.substr(0, zero);
    std::vector<std::string> fields;
    if (datagram.empty())
        return fields;
    std::size_t at = 0;
    for (;;) {
        std::string field;
        // Only a quote at the very start of a field opens quoting; one further in is copied as
        // ordinary text.
        if (at < datagram.size() && datagram[at] == '"') {
            ++at;
            while (at < datagram.size()) {
                if (datagram[at] == '"') {
                    // The doubled quote must be tested before the closing one, or the first of the
                    // pair would end the field. Without a closing quote the field takes the rest
                    // of the datagram, separators included.
                    if (at + 1 < datagram.size() && datagram[at + 1] == '"') {
                        field += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field += datagram[at++];
            }
        }
        // The search starts behind the quoted part, so separators inside the quotes are not found
        // again.
        const std::size_t end = datagram.find(kFieldSeparator, at);
        const std::size_t stop = end == std::string_view::npos ? datagram.size() : end;
        field.append(datagram.substr(at, stop - at));
        fields.push_back(std::move(field));
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return fields;
}

ClassifiedReply ClassifyReply(std::string_view datagram)
{
    ClassifiedReply reply;
    const std::size_t zero = datagram.find('\0');
    // A datagram that starts with a zero byte is as empty as one of length 0, because the text
    // ends there.
    if ((zero == std::string_view::npos ? datagram.size() : zero) == 0) {
        reply.code = kReplyEmpty;
        return reply;
    }
    std::vector<std::string> fields = SplitReply(datagram);
    if (fields.empty()) {
        reply.code = kReplyNoField;
        return reply;
    }
    const std::string word = fields.front().substr(0, kReplyWordLimit);
    if (word == kDiscoverReplyWord)
        reply.kind = ReplyKind::Discover;
    else if (word == kIpChangeReplyWord)
        reply.kind = ReplyKind::IpChange;
    else if (word == kNameChangeReplyWord)
        reply.kind = ReplyKind::NameChange;
    else {
        // The kind stays None and the fields stay empty, so the caller has nothing to decode.
        reply.code = kReplyUnknownWord;
        return reply;
    }
    // Dropping the word shifts the numbering: the first field after it becomes field 0.
    fields.erase(fields.begin());
    reply.fields = std::move(fields);
    // The code starts out as kReplyEmpty, so success has to be set explicitly.
    reply.code = 0;
    return reply;
}

std::string ReadField(const std::vector<std::string>& fields, std::size_t n, std::size_t capacity)
{
    // With a capacity of 0 the subtraction below would wrap round and return the whole field.
    if (n >= fields.size() || capacity == 0)
        return {};
    return fields[n].substr(0, capacity - 1);
}

int ReadIntField(const std::vector<std::string>& fields, std::size_t n, int fallback)
{
    if (n >= fields.size())
        return fallback;
    const std::string& text = fields[n];
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    // An empty field and a lone sign both end here.
    if (at == text.size())
        return fallback;
    long long value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return fallback;
        value = value * 10 + (text[at] - '0');
        // Checking after each digit stops a long number before it can overflow value. The limit is
        // one above INT_MAX so that -2147483648 gets through; the same digits without the minus
        // are rejected after the loop.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return fallback;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX || value < INT_MIN)
        return fallback;
    return static_cast<int>(value);
}

namespace {

std::uint16_t readPortField(const std::vector<std::string>& fields, std::size_t n, std::uint16_t fallback)
{
    // The fallback -1 lies outside the port range, so a missing, malformed or negative field and a
    // number above 65535 all end in the default port. Port 0 is accepted.
    const int value = ReadIntField(fields, n, -1);
    if (value < 0 || value > 65535)
        return fallback;
    return static_cast<std::uint16_t>(value);
}

// Sets the form of a change reply: with fewer fields than the full form it is an error notice whose
// last field is the message. True when the full form's fields are there to read; nothing is set for
// a reply without fields.
template <class Reply>
bool readChangeReplyForm(const std::vector<std::string>& fields, std::size_t fullFields, Reply& reply)
{
    if (fields.empty())
        return false;
    if (fields.size() < fullFields) {
        reply.form = ChangeReplyForm::ErrorNotice;
        // The size is at least 1 here because the empty case has already returned; otherwise the
        // subtraction would wrap.
        reply.Message = ReadField(fields, fields.size() - 1, kMessageCapacity);
        return false;
    }
    reply.form = ChangeReplyForm::Full;
    return true;
}

} // namespace

int DecodeDiscoverReply(const std::vector<std::string>& fields, DiscoveredDevice* device)
{
    if (fields.size() < kDiscoverReplyMinFields)
        return -1;
    // Filled separately and moved to the caller at the end, so device is written in one go.
    DiscoveredDevice d;
    d.StationType = ReadField(fields, 0, kStationTypeCapacity);
    d.Vendor = ReadField(fields, 1, kVendorCapacity);
    d.Serial = ReadField(fields, 2, kSerialCapacity);
    d.SoftwareRevision = ReadField(fields, 3, kRevisionCapacity);
    d.HardwareRevision = ReadField(fields, 4, kRevisionCapacity);
    d.Mac = ReadField(fields, 5, kAddressTextCapacity);
    d.IpAddress = ReadField(fields, 6, kAddressTextCapacity);
    d.Netmask = ReadField(fields, 7, kAddressTextCapacity);
    d.Gateway = ReadField(fields, 8, kAddressTextCapacity);
    d.Reserved = ReadField(fields, 9, kAddressTextCapacity);
    d.Uptime = ReadField(fields, 10, kUptimeCapacity);
    d.DeviceName = ReadField(fields, 11, kDeviceNameCapacity);
    // Kept as the reply value plus one so that 0 can mean "not reported"; a value that cannot take
    // the one without overflowing is as unknown as any other odd value.
    const int dhcp = ReadIntField(fields, 12, -1);
    // A reply value of 0 is stored as 1, and 1 as 2.
    d.DhcpState = (dhcp < 0 || dhcp == INT_MAX) ? kDhcpUnknown : dhcp + 1;
    d.HttpPort = readPortField(fields, 13, kDefaultHttpPort);
    d.Port38888 = readPortField(fields, 14, kDefaultPort38888);
    d.XwkipPort = readPortField(fields, 15, kDefaultXwkipPort);
    *device = std::move(d);
    return 0;
}

// Only the full form fills the fields one by one. For an error notice Message alone is set and Mac
// stays empty, so the caller must look at form before using the rest.
IpChangeReply DecodeIpChangeReply(const std::vector<std::string>& fields)
{
    IpChangeReply reply;
    if (!readChangeReplyForm(fields, kIpChangeReplyFullFields, reply))
        return reply;
    reply.Mac = ReadField(fields, 0, kAddressTextCapacity);
    reply.IpAddress = ReadField(fields, 1, kAddressTextCapacity);
    reply.Netmask = ReadField(fields, 2, kAddressTextCapacity);
    reply.Gateway = ReadField(fields, 3, kAddressTextCapacity);
    reply.Message = ReadField(fields, 4, kMessageCapacity);
    const int dhcp = ReadIntField(fields, 5, -1);
    // Missing, unreadable and negative values all become the one marker -1.
    reply.Dhcp = dhcp < 0 ? -1 : dhcp;
    return reply;
}

// Works like DecodeIpChangeReply, with the message in field 2.
NameChangeReply DecodeNameChangeReply(const std::vector<std::string>& fields)
{
    NameChangeReply reply;
    if (!readChangeReplyForm(fields, kNameChangeReplyFullFields, reply))
        return reply;
    reply.Mac = ReadField(fields, 0, kAddressTextCapacity);
    reply.DeviceName = ReadField(fields, 1, kDeviceNameCapacity);
    reply.Message = ReadField(fields, 2, kMessageCapacity);
    return reply;
}

} // namespace discovery
