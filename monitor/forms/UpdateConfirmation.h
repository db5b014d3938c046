#pragma once
// What the firmware update confirmation says: its message and its warning rows, for the remote
// update (from the remote update window's summary of its rows) and for a USB update (one head
// station). Singular texts for a count of exactly 1, plural ones otherwise; all translated.
#include <string>
#include <vector>

namespace monitor::forms {

// Counters over the rows of the remote update window.
struct UpdateSummary {
    unsigned Selected = 0;            // rows with an update thread (state 2 or more)
    unsigned NotSupportedChecked = 0; // checked rows of head stations without the update port
    unsigned Busy = 0;                // rows in states 3 to 9
    unsigned Newer = 0;               // selected rows whose firmware is newer than the package
    unsigned Same = 0;                // selected rows whose firmware equals the package
};

struct ConfirmationText {
    std::string message;
    std::vector<std::string> rows;
};

ConfirmationText RemoteConfirmationText(const UpdateSummary& summary);
ConfirmationText UsbConfirmationText();

// Whether a package of this version needs the warning that its firmware lacks the remote update.
bool PackageLacksRemoteUpdate(unsigned packageVersion);

} // namespace monitor::forms
