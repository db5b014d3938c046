/*
 * Turns the results of a remote action into the sentence and rows of a result dialog.
 * ComposeActionResult goes by the number of items: none is worded as a failure, one puts its
 * reason into the message itself, and several get a row each. One failed item makes the whole
 * action a failure.
 */
#include "monitor/forms/ActionResultMessage.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/base/TextUtilities.h"
#include "monitor/core/PollingProtocol.h"
#include "monitor/core/ZDHandler.h"
#include "monitor/forms/FormTexts.h"

#include <algorithm>

namespace monitor::forms {

namespace {

std::string Sentence(const char* format, const std::string& value)
{
    return FormatText(TranslateUiFormat(format).c_str(), value.c_str());
}

std::string FailureWithReason(const std::string& title, std::uint32_t code)
{
    return Sentence(FailureSentence, title) + "\n\n" + Sentence(ReasonSentence, ZDHandler::ActionResultText(code));
}

} // namespace

bool AnyActionFailed(const ActionResponseList& list)
{
    // False for an empty list, which is why ComposeActionResult handles that case before it asks.
    return std::any_of(list.begin(), list.end(), [](const ActionResponseItem& item) { return item.result != ResultOk; });
}

ActionResultMessage ComposeActionResult(const std::string& title, const ActionResponseList& list)
{
    ActionResultMessage result;
    if (list.empty()) {
        // With no item to take a code from, ResultInvalidHandle supplies the reason.
        result.message = FailureWithReason(title, ResultInvalidHandle);
    } else if (list.size() == 1) {
        result.message = list[0].result == ResultOk ? Sentence(SuccessSentence, title)
                                                    : FailureWithReason(title, list[0].result);
    } else {
        result.showDetails = true;
        result.message = AnyActionFailed(list)
                             ? Sentence(FailureSentence, title) + "\n\n" + TranslateUiText(SeeDetails)
                             : Sentence(SuccessSentence, title);
        for (const ActionResponseItem& item : list)
            result.rows.push_back({item.deviceName, item.serialNumber, item.url, ZDHandler::ActionResultText(item.result)});
    }
    return result;
}

} // namespace monitor::forms
