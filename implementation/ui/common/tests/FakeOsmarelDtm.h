/*
 * Test double that stands in for a device behind several COM interfaces. A test fills the public
 * fields with parameters, refusals, addresses and results, hands the object to a control, then
 * checks the call log. Methods that act on the device append a line of text to the log, while
 * several plain getters answer from the fields without a trace. Bus parameters are the one part
 * with behaviour of its own: setting a value stores it and marks it modified, the next description
 * shows that, and applying clears the marks.
 */
#pragma once
// The DTM as the view controls see it, until the controls run against the real one: the base
// services of the framework's fake plus the device interfaces, answering from a script and
// recording every call in order ("ApplyBusParameters", "Set 2 9600", ...).
#include "implementation/dtm/typelib/OsmarelInterfaces.h"
#include "implementation/uiframework/tests/FakeDtm.h"

#include <map>
#include <string>
#include <vector>

namespace ui::test {

// Cuts each UTF-16 unit down to one char, so only ASCII text comes through intact.
inline std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

class FakeOsmarelDtm : public uiframework::test::FakeDtm,
                       public IHelpSupport,
                       public IBusParameterAdministration,
                       public IOfflineAddressSetting,
                       public IOnlineAddressSetting,
                       public ILiveList {
public:
    using Interfaces =
        com::InterfaceMap<IDTMBaseServices, com::As<IDispatch, IDTMBaseServices>, IHelpSupport,
                          IBusParameterAdministration, IOfflineAddressSetting, IOnlineAddressSetting, ILiveList>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO

    // One bus parameter: a choice list (caption, tag) makes it a combo box, else it is numeric.
    struct Parameter {
        std::u16string value;
        std::vector<std::pair<std::u16string, std::u16string>> choices;
        bool modified = false;
    };

    std::vector<std::string> calls;
    std::map<long, Parameter> parameters;
    // An entry refuses the value even if its text is empty, because the check is on the id alone.
    std::map<long, std::u16string> refusals;  // id -> answer of SetBusParameterEngineeringValue
    // Affects only the return value; the modified marks are cleared and the call is logged
    // whatever it holds.
    HRESULT applyResult = S_OK;
    std::map<std::u16string, std::u16string> items;  // GetItem answers

    // Empties the log as it returns it, so the next check sees only later calls.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
    size_t Count(const std::string& call) const
    {
        size_t n = 0;
        // Compares whole entries, arguments included: "Set 2 9600" is not counted when asking for
        // "Set 2".
        for (const auto& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }

    // IDTMBaseServices beyond the framework's fake.
    HRESULT CloseRequest(BSTR invokeId) override { return Record("CloseRequest " + Text(invokeId)); }
    // Not logged. An unknown key fails and leaves the VARIANT untouched.
    HRESULT GetItem(BSTR key, VARIANT* value) override
    {
        const auto it = items.find(_bstr_t(key, true).str());
        if (it == items.end())
            return E_FAIL;
        _bstr_t text(it->second);
        // The previous content is overwritten without being released, so the caller passes an
        // empty VARIANT. Detach hands the string over to the caller.
        value->vt = VT_BSTR;
        value->bstrVal = text.Detach();
        return S_OK;
    }

    HRESULT OpenOnlineHelp(BSTR topic) override { return Record("OpenOnlineHelp " + Text(topic)); }

    HRESULT ApplyBusParameters() override
    {
        for (auto& [id, p] : parameters)
            p.modified = false;
        Record("ApplyBusParameters");
        return applyResult;
    }
    // Only logged: values and modified marks stay as they are, so a test that expects reverted
    // values must put them back itself.
    HRESULT DiscardBusParameters(VARIANT_BOOL commit) override
    {
        return Record(std::string("DiscardBusParameters ") + (commit == VARIANT_TRUE ? "true" : "false"));
    }
    HRESULT GetBusParameterDescription(LONG id, BSTR* description) override
    {
        if (description == nullptr)
            return E_POINTER;
        // Counted before the lookup, so reads of unknown ids show up too.
        ++reads[id];
        const auto it = parameters.find(id);
        if (it == parameters.end())
            return E_FAIL;
        // Text goes in unescaped, so scripted values, captions and tags must be free of
        // apostrophes, ampersands and angle brackets. Parameter 2 set to 9600 without choices
        // yields tag='2' value='9600' modified='1' valueType='EUInt32'.
        std::u16string text = u"<ControlData tag='" + Wide(std::to_string(id)) + u"' value='" + it->second.value + u"'";
        if (it->second.modified)
            text += u" modified='1'";
        if (it->second.choices.empty()) {
            text += u" valueType='EUInt32'/>";
        } else {
            text += u"><ChoiceCollection>";
            for (const auto& [caption, tag] : it->second.choices)
                text += u"<Choice caption='" + caption + u"' tag='" + tag + u"'/>";
            text += u"</ChoiceCollection></ControlData>";
        }
        *description = _bstr_t(text).Detach();
        return S_OK;
    }
    HRESULT SetBusParameterEngineeringValue(LONG id, BSTR value, BSTR* answer) override
    {
        // Logged ahead of the refusal check, so refused attempts appear as well.
        Record("Set " + std::to_string(id) + " " + Text(value));
        const auto refused = refusals.find(id);
        // A refusal still returns S_OK; the answer text carries it, and the stored value and mark
        // do not change.
        if (refused != refusals.end()) {
            *answer = _bstr_t(refused->second).Detach();
            return S_OK;
        }
        // An id that was not scripted is accepted with a null answer, but nothing is stored.
        if (auto it = parameters.find(id); it != parameters.end()) {
            it->second.value = _bstr_t(value, true).str();
            it->second.modified = true;
        }
        *answer = nullptr;
        return S_OK;
    }
    HRESULT RefreshBusParameter() override { return Record("RefreshBusParameter"); }
    HRESULT StartAutoDetectBusParameter() override { return Record("StartAutoDetectBusParameter"); }
    HRESULT StopAutoDetectBusParameter() override { return Record("StopAutoDetectBusParameter"); }

    // Address setting and live list.
    std::u16string childList = u"<Topology/>";
    LONG highestStationAddress = 126;
    LONG stationAddress = 1;
    LONG possibleStationAddress = 2;
    VARIANT_BOOL scanStarted = VARIANT_TRUE;
    HRESULT scanResult = S_OK;  // StartScan's answer
    VARIANT_BOOL scanStopped = VARIANT_TRUE;

    HRESULT ApplyAddressSetting() override { return Record("ApplyAddressSetting"); }
    HRESULT DiscardAddressSetting() override { return Record("DiscardAddressSetting"); }
    HRESULT GetChildList(BSTR* topology) override
    {
        *topology = _bstr_t(childList).Detach();
        return Record("GetChildList");
    }
    // Leaves childList unchanged, so a later GetChildList still returns the scripted topology.
    HRESULT SetOfflineStationAddress(BSTR key, LONG address) override
    {
        return Record("SetOfflineStationAddress " + Text(key) + " " + std::to_string(address));
    }
    // This getter and the next two stay out of the log, so address reads do not disturb an exact
    // comparison of calls.
    HRESULT GetHighestStationAddress(LONG* address) override
    {
        *address = highestStationAddress;
        return S_OK;
    }
    HRESULT GetStationAddress(LONG* address) override
    {
        *address = stationAddress;
        return S_OK;
    }
    HRESULT GetPossibleStationAddress(LONG* address) override
    {
        *address = possibleStationAddress;
        return S_OK;
    }
    // Does not touch stationAddress; a test that reads the address back must update the field.
    HRESULT SetOnlineAddress(LONG oldAddress, LONG newAddress) override
    {
        return Record("SetOnlineAddress " + std::to_string(oldAddress) + " " + std::to_string(newAddress));
    }
    // The started flag is filled in even when scanResult is a failure, so the two can be scripted
    // independently.
    HRESULT StartScan(LONG first, LONG last, VARIANT_BOOL* started) override
    {
        *started = scanStarted;
        Record("StartScan " + std::to_string(first) + " " + std::to_string(last));
        return scanResult;
    }
    HRESULT StopScan(VARIANT_BOOL* stopped) override
    {
        *stopped = scanStopped;
        return Record("StopScan");
    }
    HRESULT OpenAdvancedLiveListInfo() override { return Record("OpenAdvancedLiveListInfo"); }

    // Kept apart from calls, so Take does not reset these counts.
    std::map<long, int> reads;  // descriptions read, by id

protected:
    // Being protected, it rules out stack instances and a direct delete from outside the class
    // hierarchy.
    ~FakeOsmarelDtm() = default;

private:
    // Returns S_OK so that simple methods can log and answer in one statement; those with a
    // scripted result ignore it.
    HRESULT Record(std::string call)
    {
        calls.push_back(std::move(call));
        return S_OK;
    }
    // Works on a copy, so the caller's BSTR is not freed here.
    static std::string Text(BSTR text) { return Narrow(_bstr_t(text, true).str()); }
    static std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
};

} // namespace ui::test
