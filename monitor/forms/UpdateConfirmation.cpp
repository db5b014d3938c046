/*
 * Builds the firmware update warnings as translated strings. Both public text functions start from
 * the same message and three rows, and the remote one then appends a row for each non-zero count
 * of newer, equal or unsupported head stations. Nothing is kept between calls.
 */
#include "monitor/forms/UpdateConfirmation.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/base/TextUtilities.h"
#include "monitor/forms/UpdateTexts.h"

namespace monitor::forms {

namespace {

// The singular text for exactly one, else the plural format with the count.
std::string Counted(unsigned count, const char* one, const char* many)
{
    if (count == 1)
        return TranslateUiText(one);
    // The count goes to every plural format, though only some contain %u; a translation must not
    // add other placeholders.
    return FormatText(TranslateUiFormat(many).c_str(), count);
}

ConfirmationText CommonText(unsigned count, bool withPowerFailure)
{
    ConfirmationText text;
    text.message = Counted(count, ConfirmMessageOne, ConfirmMessageMany);
    text.rows.push_back(Counted(count, ConfirmRepeatingOne, ConfirmRepeatingMany));
    text.rows.push_back(Counted(count, ConfirmDataLossOne, ConfirmDataLossMany));
    std::string power = Counted(count, ConfirmPowerOne, ConfirmPowerMany);
    if (withPowerFailure)
        power += " " + Counted(count, ConfirmPowerFailureOne, ConfirmPowerFailureMany);
    text.rows.push_back(power);
    return text;
}

} // namespace

ConfirmationText RemoteConfirmationText(const UpdateSummary& summary)
{
    ConfirmationText text = CommonText(summary.Selected, true);
    if (summary.Newer > 0)
        text.rows.push_back(Counted(summary.Newer, ConfirmNewerOne, ConfirmNewerMany));
    if (summary.Same > 0)
        text.rows.push_back(Counted(summary.Same, ConfirmSameOne, ConfirmSameMany));
    // Counted apart from Selected, so this row can name stations that the message's number leaves
    // out.
    if (summary.NotSupportedChecked > 0)
        text.rows.push_back(Counted(summary.NotSupportedChecked, ConfirmNotSupportedOne, ConfirmNotSupportedMany));
    return text;
}

ConfirmationText UsbConfirmationText() { return CommonText(1, false); }

bool PackageLacksRemoteUpdate(unsigned packageVersion)
{
    // Strictly below: a package of exactly V1.302 needs no warning.
    return packageVersion < ParseVersionText(FirstRemoteUpdateVersion);
}

} // namespace monitor::forms
