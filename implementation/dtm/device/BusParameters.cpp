// The bus-parameter set: construction of the fifteen parameters with the driver's values and
// limits, the driver round trips and the value operations.
#include "implementation/dtm/device/BusParameters.h"

#include "implementation/dtm/adapter/QVMAdapter.h"
#include "implementation/dtm/adapter/UIConstants.h"
#include "implementation/dtm/device/BusParametersTexts.h"
#include "implementation/dtm/device/MiniModel/Enum32Parameter.h"
#include "implementation/dtm/device/MiniModel/UInt32Parameter.h"
#include "implementation/dtm/device/MiniModel/ValueWrapper.h"
#include "implementation/dtm/typelib/DeviceNotifications.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/NullNamespaceManager.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"

#include <algorithm>

using namespace busparameters;

namespace {

// Keyed by driver key, because the table is handed to PerformGetPrmDefBusPrm as a starting point:
// an entry which that call leaves alone keeps its built-in value.
CBusParameters::DefaultsTable BuiltInDefaults()
{
    CBusParameters::DefaultsTable table;
    for (const DefaultValue& entry : kDefaults)
        table[_bstr_t(entry.driverKey)] = entry.value;
    return table;
}

// Drops everything above bit 7 without an error: 0x17E (382) becomes 0x7E (126).
std::uint8_t LowByte(std::uint32_t value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

_bstr_t Decimal(std::uint32_t value)
{
    return CConversions::to_string(static_cast<unsigned int>(value));
}

// The id is both the index into kNames and the key in the parameter memory, so the two must stay
// in step. The reference is taken before the pointer is moved; it stays usable because the move
// hands over the heap object without relocating it, and it ends when the memory removes its
// parameters.
template <typename Parameter>
Parameter& Register(CVirtualMemory& memory, std::uint32_t id)
{
    auto parameter = std::make_unique<Parameter>(_bstr_t(kNames[id].name), &memory, id);
    Parameter& result = *parameter;
    memory.AddParameter(std::move(parameter), id);
    return result;
}

void SetLabel(CParameterBase& parameter)
{
    parameter.SetLabel(_bstr_t(kNames[parameter.GetId()].label));
}

// Value and shown text are the same number: address 5 is stored as 5 and offered as "5".
void AddAddressChoice(CEnum32Parameter& parameter, std::uint32_t address)
{
    parameter.AddPossibleValue(address, CConversions::to_string(static_cast<int>(address)), _bstr_t());
}

} // namespace

// No parameter exists yet after construction. BuildParameters registers them, and the value
// getters below need them registered.
CBusParameters::CBusParameters(IDeviceContainer* container, CQVMAdapter* adapter)
    : container(container), adapter(adapter)
{
}

// The parameters are built once; a later call with queryDriver only opens an edit and sends the
// committed values again. When the build throws, built stays false, so the next call tries again.
// The nested calls take the same lock once more, which works because the mutex is recursive.
void CBusParameters::Initialize(bool queryDriver, IUserControlNotifier* manager)
{
    Lock guard(lock);
    uiManager = manager;
    if (!built) {
        BuildParameters(queryDriver);
        built = true;
    }
    if (queryDriver) {
        memory.BeginEdit();
        if (adapter->IsPipeOpen())
            SendCommittedToDriver();
    }
}

// On false the caller's answer keeps its former content. BuildAllParameters reuses one variable
// for many questions, so it may be read only after a true result.
bool CBusParameters::AskDriver(const char* key, const char* suffix, _bstr_t& answer)
{
    _bstr_t value;
    if (!adapter->PerformGetPrm(_bstr_t(key) + _bstr_t(suffix), value))
        return false;
    // The driver answers a value in double quotes; the number is what lies between them.
    answer = CQVMAdapter::RemoveQuotes(value);
    return true;
}

void CBusParameters::BuildParameters(bool queryDriver)
{
    Lock guard(lock);
    // All or nothing: a driver that fails part-way (an answer that times out) leaves no parameter
    // registered and the set as it was, so a later Initialize or ReadFromXML builds it afresh.
    const std::vector<_bstr_t> previousNames = boardNames;
    const CPersistentText previousName = boardName;
    const std::uint8_t previousHsaUpperBound = hsaUpperBound;
    // FillAddressChoices keeps the driver's address limits in these two members. They are put back
    // as well, or a second attempt would work with limits fetched during the failed one.
    const std::uint32_t previousMinimum = masterAddressMinimum;
    const std::uint32_t previousMaximum = masterAddressMaximum;
    try {
        BuildAllParameters(queryDriver);
    } catch (...) {
        memory.RemoveAllParameters();
        boardNames = previousNames;
        boardName = previousName;
        hsaUpperBound = previousHsaUpperBound;
        masterAddressMinimum = previousMinimum;
        masterAddressMaximum = previousMaximum;
        throw;
    }
}

// The blocks depend on their order: the highest station address starts from the station address
// registered before it, and the scan range uses the hsaUpperBound set in block 3. With queryDriver
// false the driver is still asked for interfaces, timing limits and the master's address limits;
// current values are then neither asked for nor reset from the driver.
void CBusParameters::BuildAllParameters(bool queryDriver)
{
    DefaultsTable defaults = BuiltInDefaults();
    if (queryDriver)
        adapter->PerformGetPrmDefBusPrm(kDefaultsBaudRate, defaults);
    const std::uint8_t defaultHsa = LowByte(defaults[_bstr_t(kHsaKey)]);
    std::uint8_t currentHsa = defaultHsa;
    _bstr_t answer;
    // Starts as the default and is replaced only when the driver reports its present setting, so
    // both numbers are usable below.
    if (queryDriver && AskDriver(kHsaKey, kValueSuffix, answer))
        currentHsa = CConversions::to_unsigned_char(answer);

    // 0: the driver's interfaces, asked whatever queryDriver is.
    {
        // Registration comes first, since TakeInterfaceList looks the parameter up by its id to
        // add the choices.
        auto& board = Register<CEnum32Parameter>(memory, kBoardName);
        _bstr_t list;
        adapter->PerformGetInterfaceList(list);
        TakeInterfaceList(list, false);
        // TakeInterfaceList has already put a listed name into an empty boardName. The placeholder
        // text is therefore used only when nothing was stored and the list supplied no name.
        if (boardName.IsEmpty())
            boardName.SetValue(GetLanguageText(kBoardNameNotInitialized));
        board.SetLiteralDescriptions(true);
        SetLabel(board);
    }
    // 1: the master's station address.
    {
        auto& station = Register<CEnum32Parameter>(memory, kStationAddress);
        SetLabel(station);
        station.SetLiteralDescriptions(true);
        if (queryDriver) {
            // The master cannot sit above the highest station address, so the smaller of the two
            // bounds counts: with a default of 126 and a current value of 31, the choices end at
            // 31 at the latest. Without the driver the parameter has no choices until
            // RebuildStationAddressChoices fills them.
            FillAddressChoices(station, _bstr_t(), 0, std::min(defaultHsa, currentHsa));
            const char* key = kNames[kStationAddress].driverKey;
            station.SetDefaultValue(AskDriver(key, kValueSuffix, answer) ? CConversions::to_unsigned_char(answer)
                                                                        : kDefaultStationAddress);
            station.ResetToDefault();
        }
    }
    // 2: the baud rate.
    {
        auto& baudRate = Register<CEnum32Parameter>(memory, kBaudRate);
        for (const BaudRate& rate : kBaudRates)
            baudRate.AddPossibleValue(rate.value, _bstr_t(rate.text), _bstr_t());
        SetLabel(baudRate);
        baudRate.SetLiteralDescriptions(true);
        if (queryDriver) {
            baudRate.SetDefaultValue(AskDriver(kNames[kBaudRate].driverKey, kValueSuffix, answer)
                                         ? CConversions::to_unsigned_int(answer)
                                         : kDefaultBaudRate);
            baudRate.ResetToDefault();
        }
    }
    // 3: the highest station address, from the master's address up.
    {
        // Starting point when the driver names no minimum; an answer below replaces it. Block 1
        // has to be finished by now, because its committed value is read here.
        std::uint8_t lower = LowByte(Value(kStationAddress, false));
        hsaUpperBound = defaultHsa;
        auto& hsa = Register<CEnum32Parameter>(memory, kHighestStationAddress);
        if (queryDriver) {
            if (AskDriver(kHsaKey, kMinimumSuffix, answer))
                lower = CConversions::to_unsigned_char(answer);
            if (AskDriver(kHsaKey, kMaximumSuffix, answer))
                hsaUpperBound = CConversions::to_unsigned_char(answer);
        }
        // The counter has 32 bits, so the loop also ends with a bound of 255, where an 8-bit
        // counter would wrap to 0. A lower bound above hsaUpperBound yields no choices.
        for (std::uint32_t address = lower; address <= hsaUpperBound; ++address)
            AddAddressChoice(hsa, address);
        SetLabel(hsa);
        hsa.SetLiteralDescriptions(true);
        if (queryDriver) {
            hsa.SetDefaultValue(currentHsa);
            hsa.ResetToDefault();
        }
    }
    // 4 to 11: the timing, with the driver's limits.
    for (std::uint32_t id = kMaxRetryLimit; id <= kMaximumStationDelay; ++id) {
        auto& timing = Register<CUInt32Parameter>(memory, id);
        const char* key = kNames[id].driverKey;
        // The built-in or driver-supplied default goes along as the fallback for a driver that
        // does not answer the value question.
        ApplyDriverLimits(queryDriver, key, defaults[_bstr_t(key)], timing);
        if (queryDriver)
            timing.ResetToDefault();
        SetLabel(timing);
    }
    // 12: whether the standard bus parameters are used; stored only.
    {
        // Its limits and default are constants, not driver answers, and its id lies above
        // kMaximumStationDelay, so SendCommittedToDriver passes over it.
        auto& useStandard = Register<CUInt32Parameter>(memory, kUseStandardBusParameters);
        useStandard.SetDefaultText(_bstr_t(kUseStandardDefault));
        useStandard.SetMinimumText(_bstr_t(kUseStandardMinimum));
        useStandard.SetMaximumText(_bstr_t(kUseStandardMaximum));
        if (queryDriver)
            useStandard.ResetToDefault();
    }
    // 13 and 14: the scan range of the live list.
    for (std::uint32_t id : {kScanRangeBegin, kScanRangeEnd}) {
        auto& range = Register<CEnum32Parameter>(memory, id);
        SetLabel(range);
        range.SetLiteralDescriptions(true);
        FillAddressChoices(range, _bstr_t(), 0, hsaUpperBound);
        // The default range spans everything: with an hsaUpperBound of 126 it begins at 0 and ends
        // at 126. Unlike the parameters before, these two are reset to their defaults even without
        // queryDriver.
        range.SetDefaultValue(id == kScanRangeBegin ? 0 : hsaUpperBound);
        range.ResetToDefault();
    }
}

// The limits are asked for in either mode, the value only with queryDriver; otherwise no default
// text is set. An unanswered minimum becomes 0 and an unanswered maximum kNoLimit. For example, no
// minimum and a maximum answered as "65535" give the range 0 to 65535.
void CBusParameters::ApplyDriverLimits(bool queryDriver, const char* key, std::uint32_t builtInDefault,
                                       CNumericParameter& parameter)
{
    _bstr_t answer;
    const std::uint32_t minimum = AskDriver(key, kMinimumSuffix, answer) ? CConversions::to_unsigned_int(answer) : 0;
    parameter.SetMinimumText(Decimal(minimum));
    const std::uint32_t maximum =
        AskDriver(key, kMaximumSuffix, answer) ? CConversions::to_unsigned_int(answer) : kNoLimit;
    parameter.SetMaximumText(Decimal(maximum));
    if (queryDriver) {
        const std::uint32_t value =
            AskDriver(key, kValueSuffix, answer) ? CConversions::to_unsigned_int(answer) : builtInDefault;
        parameter.SetDefaultText(Decimal(value));
    }
}

// Adds to the choices already there, so a caller that refills a parameter clears it first. The
// range is cut to the master's limits and the used addresses are left out: asked for 0 to 126 with
// limits 1 to 125 and address 3 in use, it offers 1, 2 and 4 to 125.
void CBusParameters::FillAddressChoices(CEnum32Parameter& parameter, const _bstr_t& usedAddresses, std::uint32_t lo,
                                        std::uint32_t hi)
{
    msxml::XmlDocument used;
    // With an empty text the document stays null and no address is filtered out.
    if (usedAddresses.length() != 0)
        used = GetXMLLoader().LoadFromString(usedAddresses, false, CNullNamespaceManager());
    const char* key = kNames[kStationAddress].driverKey;
    _bstr_t answer;
    // kNoLimit marks a limit not yet fetched, so the driver is normally asked once per set. An
    // unanswered minimum is remembered as 0, whereas an unanswered maximum stays kNoLimit: it is
    // asked for again on the next call and does not narrow hi meanwhile.
    if (masterAddressMinimum == kNoLimit) {
        masterAddressMinimum = 0;
        if (AskDriver(key, kMinimumSuffix, answer))
            masterAddressMinimum = CConversions::to_unsigned_char(answer);
    }
    if (masterAddressMaximum == kNoLimit && AskDriver(key, kMaximumSuffix, answer))
        masterAddressMaximum = CConversions::to_unsigned_char(answer);
    lo = std::max(lo, masterAddressMinimum);
    hi = std::min(hi, masterAddressMaximum);
    // When the cut range is empty (lo above hi), nothing is added.
    for (std::uint32_t address = lo; address <= hi; ++address) {
        if (used) {
            // Only a number goes into the query.
            const _bstr_t query = _bstr_t(kUsedAddressQueryHead) + Decimal(address) + _bstr_t(kUsedAddressQueryTail);
            if (used.selectSingleNode(query.toUtf8()))
                continue;
        }
        AddAddressChoice(parameter, address);
    }
}

// A choice's value is the position of its name in the driver's list: three names get 0, 1 and 2.
// The stored number thus has a meaning only together with the current list, which is why
// RefreshInterfaceChoices selects again by name.
bool CBusParameters::TakeInterfaceList(const _bstr_t& list, bool clearFirst)
{
    // Tested before anything is cleared, so an empty list leaves the earlier names and choices in
    // place.
    if (list.length() == 0)
        return false;
    CEnum32Parameter& board = Enum(kBoardName);
    if (clearFirst) {
        boardNames.clear();
        board.ClearPossibleValues();
    }
    std::vector<_bstr_t> names = CStringUtilities::Split(list, _bstr_t(kListSeparator));
    for (std::uint32_t i = 0; i < names.size(); ++i) {
        // Each call removes one quote; the pair takes away the opening and the closing one, so the
        // names compare equal to unquoted text.
        _bstr_t name = CStringUtilities::ReplaceFirst(names[i], _bstr_t(kQuote), _bstr_t());
        name = CStringUtilities::ReplaceFirst(name, _bstr_t(kQuote), _bstr_t());
        names[i] = name;
        // Only an empty boardName is filled, so a stored choice survives a new list.
        if (boardName.IsEmpty())
            boardName.SetValue(name);
        board.AddPossibleValue(i, name, _bstr_t());
    }
    boardNames = std::move(names);
    return true;
}

// Asks the driver for its interfaces again and keeps the selection on the same name. If "B" was
// selected at index 1 in A, B and the new list is C, A, B, index 2 is written in its place. The
// names have to be read before TakeInterfaceList clears the choices.
void CBusParameters::RefreshInterfaceChoices()
{
    CEnum32Parameter& board = Enum(kBoardName);
    // The names selected now; the indices that carry them may change with the new list.
    const std::uint32_t workingIndex = Value(kBoardName, true);
    const std::uint32_t committedIndex = Value(kBoardName, false);
    // An index outside the choices has no name to search for; the flag keeps such a value from
    // being rewritten.
    const bool workingListed = board.IsPossibleValue(workingIndex);
    const bool committedListed = board.IsPossibleValue(committedIndex);
    const _bstr_t workingName = board.GetTextOfValue(workingIndex);
    const _bstr_t committedName = board.GetTextOfValue(committedIndex);

    _bstr_t list;
    adapter->PerformGetInterfaceList(list);
    const bool rebuilt = TakeInterfaceList(list, true);
    if (!IsKnownBoardName(boardName.GetValue())) {
        // The stored interface stays selectable after the listed ones (once, when the list is kept).
        bool offered = false;
        // After a rebuild the choices match boardNames, and IsKnownBoardName has just shown that
        // the name is not among them. Only a kept list can still hold it from an earlier call.
        for (std::uint32_t i = 0; !rebuilt && i < board.GetPossibleValueCount(); ++i)
            offered = offered || board.GetPossibleEntryAt(i)->GetText() == boardName.GetValue();
        // The choices are numbered from 0 without gaps, so their count is the next free value.
        if (!offered)
            board.AddPossibleValue(board.GetPossibleValueCount(), boardName.GetValue(), _bstr_t());
    }
    if (!rebuilt)
        return;
    // Select again by name, so that an index never comes to name another interface.
    auto indexOf = [&](const _bstr_t& name, std::uint32_t& index) {
        for (std::uint32_t i = 0; i < board.GetPossibleValueCount(); ++i) {
            if (board.GetPossibleEntryAt(i)->GetText() == name) {
                index = board.GetPossibleEntryAt(i)->GetValue();
                return true;
            }
        }
        // The caller's index is left unchanged, and the selection is then not rewritten.
        return false;
    };
    CValueWrapper& value = *board.GetValueWrapper();
    std::uint32_t index = 0;
    // Committed and working values are moved separately, since an open edit may have another
    // interface selected than the committed one.
    if (committedListed && indexOf(committedName, index) && index != committedIndex)
        memory.GetBuffer(false).WriteUInt32(index, value.GetOffset());
    if (memory.IsEditOpen() && workingListed && indexOf(workingName, index) && index != Value(kBoardName, true))
        memory.GetBuffer(true).WriteUInt32(index, value.GetOffset());
}

// For the interface the choices are refreshed first, so the description shows what the driver
// offers now; this costs a driver round trip under the lock. The mark for a missing interface is
// added to the finished text.
_bstr_t CBusParameters::GetDescription(std::uint32_t id)
{
    Lock guard(lock);
    if (id == kBoardName && memory.Contains(kBoardName))
        RefreshInterfaceChoices();
    _bstr_t description = descriptionBuilder.GetParameterDescription(id);
    if (id == kBoardName && !IsSelectedBoardKnown())
        MarkBoardNameMissing(description);
    return description;
}

// An empty result means no objection, and an id that is not registered gives it too; otherwise the
// text tells the user why the interface was refused. For the interface, text carries the choice's
// number, so "1" is looked up as the name with value 1.
_bstr_t CBusParameters::SetEngineeringValue(std::uint32_t id, const _bstr_t& text)
{
    Lock guard(lock);
    if (!memory.Contains(id))
        return _bstr_t();
    if (id == kBoardName) {
        const _bstr_t name = Enum(kBoardName).GetTextOfValue(CConversions::to_unsigned_int(text));
        if (name.length() == 0)
            return GetLanguageText(kBoardNameEmpty);
        // A stored interface added by RefreshInterfaceChoices can be shown but not chosen here,
        // because it is missing from boardNames.
        if (!IsKnownBoardName(name))
            return GetLanguageText(kBoardNameMissing);
    }
    Primitive(id).SetFromEngineeringValue(text);
    return _bstr_t();
}

// Takes the defaults that belong to the baud rate in the working copy, not the committed one.
// Parameters without an entry in kDefaults keep their values.
void CBusParameters::LoadDriverDefaults()
{
    Lock guard(lock);
    DefaultsTable defaults = BuiltInDefaults();
    adapter->PerformGetPrmDefBusPrm(CConversions::to_unsigned_int(ValueText(kBaudRate, true)), defaults);
    for (const DefaultValue& entry : kDefaults)
        Primitive(entry.id).SetFromEngineeringValue(Decimal(defaults[_bstr_t(entry.driverKey)]));
    Notify(osmarel::g_notifyTimingChanged);
}

// One parameter's failure does not stop the rest: a false result or a CBaseException is reported
// and the loop goes on, while other exceptions leave the method. The interface goes by name, as
// its number is only a position in this set's list.
void CBusParameters::SendCommittedToDriver()
{
    Lock guard(lock);
    for (const auto& [id, parameter] : memory.GetParameters()) {
        // The flag for standard parameters and the scan range (12 to 14) are not driver settings
        // here.
        if (id > kMaximumStationDelay)
            continue;
        const _bstr_t text = ValueText(id, false);
        try {
            bool sent = false;
            if (id == kBoardName) {
                const _bstr_t name = Enum(kBoardName).GetTextOfValue(CConversions::to_unsigned_int(text));
                if (name.length() == 0) {
                    Report(CStringUtilities::ReplaceFirst(GetLanguageText(kInterfaceNameEmpty), _bstr_t(kPlaceholder0),
                                                          LabelText(kBoardName)),
                           false);
                    continue;
                }
                // Only an interface the driver listed is sent: a name from a stored data set is no
                // command argument until the driver offers it.
                sent = IsKnownBoardName(name) && adapter->PerformSetInterface(name);
            } else {
                sent = adapter->PerformSetPrm(_bstr_t(kNames[id].driverKey), text);
            }
            if (sent)
                continue;
        } catch (const CBaseException&) {
        }
        Report(CStringUtilities::ReplaceFirst(GetLanguageText(kSetPrmFailed), _bstr_t(kPlaceholder0), LabelText(id)),
               false);
    }
}

// Replaces the choices only, not the selected value. The notification comes last, so a control
// that reads the list in response finds the new one.
void CBusParameters::RebuildHsaChoices(std::uint8_t start)
{
    Lock guard(lock);
    CEnum32Parameter& hsa = Enum(kHighestStationAddress);
    hsa.ClearPossibleValues();
    for (std::uint32_t address = start; address <= hsaUpperBound; ++address)
        AddAddressChoice(hsa, address);
    Notify(osmarel::g_notifyHighestAddressChanged);
}

void CBusParameters::RebuildStationAddressChoices(const _bstr_t& usedAddresses)
{
    Lock guard(lock);
    // The lower of the committed and the working value is used, so an address picked now fits
    // whether the edit is applied or discarded: 126 committed and 31 in the edit give 31.
    const std::uint32_t bound =
        std::min(Value(kHighestStationAddress, false), Value(kHighestStationAddress, true));
    CEnum32Parameter& station = Enum(kStationAddress);
    station.ClearPossibleValues();
    FillAddressChoices(station, usedAddresses, 0, bound);
    Notify(osmarel::g_notifyStationAddressChanged);
}

// Committed value; edits still open are visible only through the getter with Working in its name.
// The same pairing holds for the highest station address.
std::uint32_t CBusParameters::GetStationAddress() const
{
    Lock guard(lock);
    return Value(kStationAddress, false);
}

std::uint32_t CBusParameters::GetWorkingStationAddress() const
{
    Lock guard(lock);
    return Value(kStationAddress, true);
}

std::uint32_t CBusParameters::GetHighestStationAddress() const
{
    Lock guard(lock);
    return Value(kHighestStationAddress, false);
}

std::uint32_t CBusParameters::GetWorkingHighestStationAddress() const
{
    Lock guard(lock);
    return Value(kHighestStationAddress, true);
}

std::uint32_t CBusParameters::GetScanRangeBegin() const
{
    Lock guard(lock);
    return Value(kScanRangeBegin, false);
}

std::uint32_t CBusParameters::GetScanRangeEnd() const
{
    Lock guard(lock);
    return Value(kScanRangeEnd, false);
}

// Set while the parameters are built: the driver's maximum if it gave one, else the default
// highest address. Before that it is 0.
std::uint8_t CBusParameters::GetHsaUpperBound() const
{
    Lock guard(lock);
    return hsaUpperBound;
}

// Reads the working selection, so it can differ from the stored boardName until Apply copies it
// there.
_bstr_t CBusParameters::GetSelectedBoardName() const
{
    Lock guard(lock);
    return Enum(kBoardName).GetCurrentText(true);
}

// Compares with the driver's last non-empty list by exact text. An empty name is never known, even
// if the list contained one.
bool CBusParameters::IsKnownBoardName(const _bstr_t& name) const
{
    Lock guard(lock);
    return name.length() != 0 && std::find(boardNames.begin(), boardNames.end(), name) != boardNames.end();
}

bool CBusParameters::IsSelectedBoardKnown() const
{
    Lock guard(lock);
    return IsKnownBoardName(GetSelectedBoardName());
}

// Does nothing until Initialize has passed a manager. The detection worker calls it too, from its
// own thread and without holding the lock.
void CBusParameters::Notify(std::int32_t notificationId)
{
    if (uiManager != nullptr)
        uiManager->NotifyUserControl(_bstr_t(ui_constants::ProgIdArdelune), static_cast<std::uint32_t>(notificationId),
                                     _bstr_t());
}

_bstr_t CBusParameters::LabelText(std::uint32_t id) const
{
    return GetLanguageText(_bstr_t(kNames[id].label));
}

_bstr_t CBusParameters::ValueText(std::uint32_t id, bool fromWorking) const
{
    _bstr_t text;
    Primitive(id).GetValueWrapper()->GetValueText(text, fromWorking);
    return text;
}

std::uint32_t CBusParameters::Value(std::uint32_t id, bool fromWorking) const
{
    return Primitive(id).GetValueWrapper()->GetValue(fromWorking);
}

// The pointer is dereferenced unchecked, so the id must be registered; SetEngineeringValue tests
// Contains first for ids that come from outside.
CPrimitiveParameter& CBusParameters::Primitive(std::uint32_t id) const
{
    return static_cast<CPrimitiveParameter&>(*memory.GetParameter(id));
}

// The cast is not verified at run time. It fits only the ids registered as CEnum32Parameter: 0 to
// 3, 13 and 14.
CEnum32Parameter& CBusParameters::Enum(std::uint32_t id) const
{
    return static_cast<CEnum32Parameter&>(*memory.GetParameter(id));
}
