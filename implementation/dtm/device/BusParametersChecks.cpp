// The checks of the bus-parameter set with the driver: the interface stored in a data set, the
// verification of changed values before a commit, the mark of an unlisted interface, and the reports
// (log entry, or log entry and a message to the user).
#include "implementation/dtm/device/BusParameters.h"

#include "implementation/dtm/adapter/QVMAdapter.h"
#include "implementation/dtm/device/BusParametersTexts.h"
#include "implementation/dtm/device/MiniModel/Enum32Parameter.h"
#include "implementation/dtm/device/MiniModel/ValueWrapper.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/BinaryData.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/NullNamespaceManager.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"

#include <algorithm>

using namespace busparameters;

namespace {

_bstr_t WithPlaceholder(const char* key, const char* placeholder, const _bstr_t& value)
{
    return CStringUtilities::ReplaceFirst(GetLanguageText(_bstr_t(key)), _bstr_t(placeholder), value);
}

// The same three ids decide both whether VerifyChanges asks the driver at all and whose status
// CheckStatus queries, so the two stay in step.
bool IsCheckedTiming(std::uint32_t id)
{
    return id == kQuietTime || id == kMinimumStationDelay || id == kMaximumStationDelay;
}

} // namespace

void CBusParameters::Report(const _bstr_t& text, bool show)
{
    GetLogger().Log(LOG_LEVEL_INFO, _bstr_t(kLogComponent), _bstr_t(), text, _bstr_t());
    if (show && container != nullptr)
        container->ShowDialog(kMessageExclamation, _bstr_t(kWarningTitle), text);
}

// The argument is both input and output: the text is parsed, the attribute is set on the first
// match of the query, and the serialized document replaces the text.
void CBusParameters::MarkBoardNameMissing(_bstr_t& description) const
{
    msxml::XmlDocument document = GetXMLLoader().LoadFromString(description, false, CNullNamespaceManager());
    msxml::XmlNode controlData = document.selectSingleNode(kControlDataQuery);
    CXMLUtilities::SetAttributeValue(controlData, _bstr_t(), _bstr_t(kSemanticErrorAttribute),
                                     GetLanguageText(kBoardNameMissing));
    description = _bstr_t::fromUtf8(document.xml());
}

// Runs once per loaded data set: ReadFromXML sets the flag that the last statement clears. A
// closed pipe is signalled but does not end the check, so the name is still compared with the
// interfaces known so far.
void CBusParameters::CheckStoredBoardName()
{
    Lock guard(lock);
    if (!loaded)
        return;
    if (!adapter->IsPipeOpen())
        adapter->SignalPipeError();
    if (IsKnownBoardName(boardName.GetValue())) {
        SendCommittedToDriver();
    } else if (IsUnchosenBoardName(boardName.GetValue())) {
        // Planned without the driver: no interface was chosen, so none is missing. The driver's first
        // one is taken as a new set takes it; without a driver that waits until it is reached.
        if (TakeFirstListedInterface())
            SendCommittedToDriver();
    } else {
        CEnum32Parameter& board = Enum(kBoardName);
        // The next free number is the present count: with two entries in the list, the stored name
        // is appended as value 2 and then selected by that number.
        const std::uint32_t n = board.GetPossibleValueCount();
        const _bstr_t text = WithPlaceholder(kBoardNameFromPersistenceMissing, kPlaceholder0, boardName.GetValue());
        board.AddPossibleValue(n, boardName.GetValue(), text);
        // Selected in the working and the committed bytes alike: the stored interface counts as
        // unchanged. It is never sent while the driver does not list it.
        CBinaryData bytes;
        bytes.AppendUInt32(n);
        board.GetValueWrapper()->SetBytes(bytes);
        Report(text, true);
    }
    loaded = false;
}

void CBusParameters::DriverReached()
{
    Lock guard(lock);
    if (!built || !adapter->IsPipeOpen())
        return;
    // The list has to be renewed before the name is judged, because both the comparison and the
    // choice of a first interface depend on it. A chosen name that the driver does not list is
    // left as it is.
    RefreshInterfaceChoices();
    if (!IsKnownBoardName(boardName.GetValue()) && IsUnchosenBoardName(boardName.GetValue()))
        TakeFirstListedInterface();
    SendCommittedToDriver();
}

void CBusParameters::SetUnchosenBoardNames(std::vector<_bstr_t> names)
{
    Lock guard(lock);
    unchosenBoardNames = std::move(names);
}

// An empty name, the translated placeholder, a text containing the raw language key and each
// configured name count as unchosen. The search within the text also accepts the key with
// something around it.
bool CBusParameters::IsUnchosenBoardName(const _bstr_t& name) const
{
    return name.length() == 0 || name == GetLanguageText(_bstr_t(kBoardNameNotInitialized)) ||
           CStringUtilities::Contains(name, _bstr_t(kBoardNameNotInitialized)) ||
           std::find(unchosenBoardNames.begin(), unchosenBoardNames.end(), name) != unchosenBoardNames.end();
}

// Returns false, with nothing changed, when the list is empty or its first name has no entry in
// the parameter. The number is looked up by text, and the parameter's bytes and the separate name
// object are set together so that they name the same interface.
bool CBusParameters::TakeFirstListedInterface()
{
    if (boardNames.empty())
        return false;
    CEnum32Parameter& board = Enum(kBoardName);
    for (std::uint32_t i = 0; i < board.GetPossibleValueCount(); ++i) {
        if (board.GetPossibleEntryAt(i)->GetText() != boardNames.front())
            continue;
        CBinaryData bytes;
        bytes.AppendUInt32(board.GetPossibleEntryAt(i)->GetValue());
        board.GetValueWrapper()->SetBytes(bytes);
        boardName.SetValue(boardNames.front());
        return true;
    }
    return false;
}

// Changed ids 2 and 6 alone pass without a driver call. With 6 and 7 both are sent, the driver
// checks the set, and only the status of 7 is read. The steps take the lock again while it is held
// here, so it must be one that its owner can re-enter.
bool CBusParameters::VerifyChanges()
{
    Lock guard(lock);
    const std::vector<std::uint32_t> ids = memory.GetChangedParameterIds();
    if (std::none_of(ids.begin(), ids.end(), IsCheckedTiming))
        return true;
    return SendChangedForCheck(ids) && CheckWithDriver() && CheckStatus(ids);
}

// A failed attempt can leave the driver with some of the new values, so the committed ones are
// sent back before the message appears. The result is always false, which lets a failing step
// return this call directly.
bool CBusParameters::RestoreAndWarn(const _bstr_t& text)
{
    SendCommittedToDriver();
    Report(text, true);
    return false;
}

bool CBusParameters::SendChangedForCheck(const std::vector<std::uint32_t>& ids)
{
    Lock guard(lock);
    for (std::uint32_t id : ids) {
        // Ids 12 to 14 have no driver key, so there is nothing to send for them.
        if (id > kMaximumStationDelay)
            continue;
        const _bstr_t text = ValueText(id, true);
        bool ok = true;
        try {
            if (id == kBoardName) {
                const _bstr_t name = Enum(kBoardName).GetTextOfValue(CConversions::to_unsigned_int(text));
                // An empty interface name is reported but does not fail the verification; the
                // remaining ids are still sent.
                if (name.length() == 0) {
                    Report(WithPlaceholder(kInterfaceNameEmpty, kPlaceholder0, LabelText(kBoardName)), true);
                    continue;
                }
                // The name is tested first, so an unlisted interface fails here without reaching
                // the driver.
                ok = IsKnownBoardName(name) && adapter->PerformSetInterface(name);
            } else {
                ok = adapter->PerformSetPrm(_bstr_t(kNames[id].driverKey), text);
            }
        } catch (const CBaseException&) {
            ok = false;
        }
        // The first refusal ends the loop: later ids are not sent, and exceptions take this same
        // path.
        if (!ok)
            return RestoreAndWarn(WithPlaceholder(kSetPrmFailed, kPlaceholder0, LabelText(id)));
    }
    return true;
}

bool CBusParameters::CheckWithDriver()
{
    Lock guard(lock);
    bool ok = false;
    try {
        ok = adapter->PerformCheckBusPrms();
    } catch (const CBaseException&) {
        ok = false;
    }
    return ok || RestoreAndWarn(GetLanguageText(kCheckFailed));
}

// Needs a preceding CheckWithDriver, since it reads the results of that check. Only the first
// timing that failed is reported. If a query throws, the status stays empty and the message
// carries no driver text.
bool CBusParameters::CheckStatus(const std::vector<std::uint32_t>& ids)
{
    Lock guard(lock);
    for (std::uint32_t id : ids) {
        if (!IsCheckedTiming(id))
            continue;
        _bstr_t status;
        bool ok = false;
        try {
            _bstr_t value;
            // The driver answers the status of its last check: "Ok", or the text of what failed.
            ok = adapter->PerformGetPrm(_bstr_t(kNames[id].driverKey) + _bstr_t(kStatusSuffix), value) &&
                 CStringUtilities::IsEqual(CQVMAdapter::RemoveQuotes(value), _bstr_t(kStatusOk), true);
            // The whole answer carries the text, also when the query was refused.
            status = adapter->GetStoredAnswer(CQVMAdapter::Answer::GetBusPrm);
        } catch (const CBaseException&) {
            ok = false;
        }
        if (ok)
            continue;
        const std::vector<_bstr_t> fields = CStringUtilities::Split(status, _bstr_t(kListSeparator));
        _bstr_t driverText;
        // The split also cuts at commas inside the driver's text: a,b,"low,high" leaves "low and
        // high" from index 2 on. The pieces are joined without a separator, and the quotes come
        // off afterwards because they sit in different pieces.
        for (std::size_t i = kStatusTextField; i < fields.size(); ++i)
            driverText = driverText + fields[i];
        driverText = CQVMAdapter::RemoveQuotes(driverText);
        _bstr_t text = WithPlaceholder(kCheckStatFailed, kPlaceholder0, LabelText(id));
        text = CStringUtilities::ReplaceFirst(text, _bstr_t(kPlaceholder1), driverText);
        return RestoreAndWarn(text);
    }
    return true;
}
