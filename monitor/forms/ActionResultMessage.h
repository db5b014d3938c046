#pragma once
// The outcome of a remote action as the action result dialog words it: one sentence for the whole
// action and, for several devices, a row per device.
#include "monitor/core/ActionResponseItem.h"

#include <string>
#include <vector>

namespace monitor::forms {

struct ActionResultMessage {
    std::string message;
    bool showDetails = false;
    struct Row {
        std::string deviceName, serialNumber, url, result;
    };
    std::vector<Row> rows; // only for two or more items
};

// A result code of 200 is a success; any other a failure.
bool AnyActionFailed(const ActionResponseList& list);
// The sentence patterns are translated; the title is used as given.
ActionResultMessage ComposeActionResult(const std::string& title, const ActionResponseList& list);

} // namespace monitor::forms
