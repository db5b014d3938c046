#pragma once
// Taking a received datagram apart: splitting it into fields, recognising the reply word and decoding
// the three replies into records. Nothing here trusts the sender: every field is cut to its capacity,
// every number is checked, and a datagram of any bytes gives a result, never a read past its end.
#include "discovery/core/DiscoveredDevice.h"

#include <string>
#include <string_view>
#include <vector>

namespace discovery {

// Cuts at every ';', keeping empty fields. A field that begins with '"' runs to the closing quote
// (a doubled quote inside stands for one, ';' inside is text); anything after the closing quote up to
// the next ';' is appended as it stands. The text ends at its first zero byte; an empty text gives no
// fields.
std::vector<std::string> SplitReply(std::string_view datagram);

enum class ReplyKind { None, Discover, IpChange, NameChange };

struct ClassifiedReply {
    int code = kReplyEmpty;               // 0, or kReplyEmpty, kReplyNoField, kReplyUnknownWord
    ReplyKind kind = ReplyKind::None;
    std::vector<std::string> fields;      // the fields after the reply word, numbered from 0
};

// Splits the datagram and recognises its reply word (exact, upper case, cut to 63 characters).
ClassifiedReply ClassifyReply(std::string_view datagram);

// Field n cut to capacity - 1 characters; empty when there is no field n.
std::string ReadField(const std::vector<std::string>& fields, std::size_t n, std::size_t capacity);
// Field n as a decimal integer (optional sign, digits only, within the int range); fallback when the
// field is missing or no such number.
int ReadIntField(const std::vector<std::string>& fields, std::size_t n, int fallback);

// 0 and the record filled; -1 (too few fields) leaves the record alone.
int DecodeDiscoverReply(const std::vector<std::string>& fields, DiscoveredDevice* device);

enum class ChangeReplyForm {
    Dropped,     // no field after the reply word
    ErrorNotice, // fewer fields than a full reply: Message is the last field
    Full,
};

struct IpChangeReply {
    ChangeReplyForm form = ChangeReplyForm::Dropped;
    std::string Mac, IpAddress, Netmask, Gateway, Message;
    int Dhcp = -1; // the new DHCP state 0 or 1 as sent; -1 leaves the state unchanged
};

struct NameChangeReply {
    ChangeReplyForm form = ChangeReplyForm::Dropped;
    std::string Mac, DeviceName, Message;
};

IpChangeReply DecodeIpChangeReply(const std::vector<std::string>& fields);
NameChangeReply DecodeNameChangeReply(const std::vector<std::string>& fields);

} // namespace discovery
