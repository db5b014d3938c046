#pragma once
// What a frame reads from a DTM's functions document, its scan answers, its topology and its user
// messages. A document that is not well-formed gives nothing (a user message: itself as the text).
#include <string>
#include <vector>

namespace fdtframe::app {

// The names a frame shows: each "Function" element's label, else its name (its "name" attribute in
// any namespace), in document order.
std::vector<std::string> FunctionNames(const std::u16string& document);

// One entry of the menu: a "Function" or "StandardFunction" element with a "functionId".
struct FunctionEntry {
    long id = 0;
    std::string name;     // its label, else its name, else its application id, else "function <id>"
    bool enabled = true;  // its Status: enabled="0" disables it
    bool hidden = false;  // hidden="1" hides it
    bool operator==(const FunctionEntry&) const = default;
};
std::vector<FunctionEntry> FunctionEntries(const std::u16string& document);

// A slave a scan answer lists: its bus address (0..126), its ident number as four hexadecimal
// digits ("082D") and its protocol ("DP", "PA"; empty when the answer does not say).
struct ScannedSlave {
    int address = 0;
    std::string identNumber;
    std::string protocol;
    bool operator==(const ScannedSlave&) const = default;
};
// The slaves of a scan answer in document order: a TopologyScan's "ProfibusDevice" elements
// ("busAddress", "deviceTypeId" as a decimal ident number) or a channel scan's
// "ScanIdentification_DP" and "ScanIdentification_PA" elements (their "IdAddress", "IdTypeID" and
// "IdBusProtocol"). An entry without a usable address or ident number is left out.
std::vector<ScannedSlave> ScannedSlaves(const std::u16string& document);

// The children of a DTM's topology document: each "Dev" element's tag (its "b") and station
// address (its "f"), in document order.
struct TopologyChild {
    std::string tag;
    std::string address;
    bool operator==(const TopologyChild&) const = default;
};
std::vector<TopologyChild> TopologyChildren(const std::u16string& document);

// A message the DTM shows its user through the frame (an FDTUserMessage document): the
// "FDTUserMessage" element's "title" and "messageType" ("messageExclamation", ...), and the text of
// its "TextLine" elements ("string"), one line each. A text that is no such document is the text
// itself, so the user still reads what the DTM sent.
struct UserMessage {
    std::string title;
    std::string type;
    std::string text;
    bool operator==(const UserMessage&) const = default;
};
UserMessage ReadUserMessage(const std::u16string& document);

} // namespace fdtframe::app
