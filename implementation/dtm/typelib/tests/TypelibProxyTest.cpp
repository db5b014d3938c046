// Every device interface carries a worker's call, with its arguments and out values, to the thread
// of the object's apartment.
#include "implementation/dtm/typelib/OsmarelInterfaces.h"
#include "platform/com/BstrT.h"
#include "platform/com/ComObject.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/tests/ApartmentThreads.h"

#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

using comtest::runWhileServing;
using comtest::StaThread;
using comtest::threadHash;

// Guards g_calls, which the object's thread fills and the calling thread empties.
std::mutex g_mutex;
// One entry per executed call: its name with arguments, and the hash of the thread it ran on.
std::vector<std::pair<std::string, std::size_t>> g_calls;

// Runs inside the called method, so the thread id it takes is that of the executing thread and not
// of the caller. It returns S_OK so that a method can end with it once its out value is set.
HRESULT record(std::string call)
{
    std::lock_guard lock(g_mutex);
    g_calls.emplace_back(std::move(call), threadHash(std::this_thread::get_id()));
    return S_OK;
}

// Implements all five interfaces in one object. Each base brings its own IDispatch, so a plain
// conversion to IDispatch would be ambiguous; the map names IHelpSupport as the base that answers
// for it.
class Device : public IHelpSupport,
               public IOfflineAddressSetting,
               public IBusParameterAdministration,
               public IOnlineAddressSetting,
               public ILiveList {
public:
    using Interfaces = com::InterfaceMap<IHelpSupport, IOfflineAddressSetting, IBusParameterAdministration,
                                         IOnlineAddressSetting, ILiveList, com::As<IDispatch, IHelpSupport>>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO

    HRESULT OpenOnlineHelp(BSTR topic) override { return record("OpenOnlineHelp " + text(topic)); }
    HRESULT ApplyAddressSetting() override { return record("ApplyAddressSetting"); }
    HRESULT DiscardAddressSetting() override { return record("DiscardAddressSetting"); }
    // Detach gives up ownership of the string, so the temporary does not free what the caller is
    // about to receive.
    HRESULT GetChildList(BSTR* out) override
    {
        *out = _bstr_t("<Topology/>").Detach();
        return record("GetChildList");
    }
    HRESULT SetOfflineStationAddress(BSTR key, LONG address) override
    {
        return record("SetOfflineStationAddress " + text(key) + " " + std::to_string(address));
    }
    // Overrides the method of the same name in three bases at once, so the record alone does not
    // tell through which interface the call came.
    HRESULT GetHighestStationAddress(LONG* out) override
    {
        *out = 126;
        return record("GetHighestStationAddress");
    }
    HRESULT GetStationAddress(LONG* out) override
    {
        *out = 1;
        return record("GetStationAddress");
    }
    HRESULT GetPossibleStationAddress(LONG* out) override
    {
        *out = 2;
        return record("GetPossibleStationAddress");
    }
    HRESULT ApplyBusParameters() override { return record("ApplyBusParameters"); }
    // Only VARIANT_TRUE is recorded as true; a flag changed on its way to any other value would
    // show up as false.
    HRESULT DiscardBusParameters(VARIANT_BOOL commit) override
    {
        return record(std::string("DiscardBusParameters ") + (commit == VARIANT_TRUE ? "true" : "false"));
    }
    HRESULT GetBusParameterDescription(LONG id, BSTR* out) override
    {
        *out = _bstr_t("<ControlData/>").Detach();
        return record("GetBusParameterDescription " + std::to_string(id));
    }
    // Returns S_OK along with an error text, so the text has to travel as an ordinary out value
    // beside a successful result.
    HRESULT SetBusParameterEngineeringValue(LONG id, BSTR value, BSTR* error) override
    {
        *error = _bstr_t("bad").Detach();
        return record("SetBusParameterEngineeringValue " + std::to_string(id) + " " + text(value));
    }
    HRESULT RefreshBusParameter() override { return record("RefreshBusParameter"); }
    HRESULT StartAutoDetectBusParameter() override { return record("StartAutoDetectBusParameter"); }
    HRESULT StopAutoDetectBusParameter() override { return record("StopAutoDetectBusParameter"); }
    HRESULT SetOnlineAddress(LONG oldAddress, LONG newAddress) override
    {
        return record("SetOnlineAddress " + std::to_string(oldAddress) + " " + std::to_string(newAddress));
    }
    HRESULT StartScan(LONG first, LONG last, VARIANT_BOOL* started) override
    {
        *started = VARIANT_TRUE;
        return record("StartScan " + std::to_string(first) + " " + std::to_string(last));
    }
    HRESULT StopScan(VARIANT_BOOL* stopped) override
    {
        *stopped = VARIANT_TRUE;
        return record("StopScan");
    }
    HRESULT OpenAdvancedLiveListInfo() override { return record("OpenAdvancedLiveListInfo"); }

private:
    // A null BSTR counts as an empty string in COM, so it is read as one.
    static std::string text(BSTR value) { return com::utf16ToUtf8(value == nullptr ? u"" : value); }

protected:
    ~Device() = default;
};

// One method call to try. The iid serves twice, to register the object's pointer and to fetch it
// again on the calling side, and it must match the interface that invoke casts to.
struct Row {
    IID iid;
    std::string call;  // what the object records
    std::function<HRESULT(IUnknown*)> invoke;
    std::string out;   // the out value seen by the caller
};

template <class I>
std::function<HRESULT(IUnknown*)> on(std::function<HRESULT(I*)> f)
{
    return [f](IUnknown* unknown) { return f(static_cast<I*>(unknown)); };
}

// Set by a row's invoke and read right after it on the same thread, so it needs no lock.
std::string g_out;

std::vector<Row> rows()
{
    // The helpers write to the global and hold no state, so the rows can copy them with [=] and
    // still use them after this function has returned.
    auto longOut = [](LONG v) { g_out = std::to_string(v); };
    // Frees the string after copying it, since the caller owns an out BSTR.
    auto textOut = [](BSTR b) {
        g_out = com::utf16ToUtf8(b);
        SysFreeString(b);
    };
    auto flagOut = [](VARIANT_BOOL f) { g_out = f == VARIANT_TRUE ? "true" : "false"; };
    return {
        {com::uuidOf<IHelpSupport>(), "OpenOnlineHelp /x.htm",
         on<IHelpSupport>([](IHelpSupport* p) { return p->OpenOnlineHelp(_bstr_t("/x.htm")); }), ""},
        {com::uuidOf<IOfflineAddressSetting>(), "ApplyAddressSetting",
         on<IOfflineAddressSetting>([](auto* p) { return p->ApplyAddressSetting(); }), ""},
        {com::uuidOf<IOfflineAddressSetting>(), "DiscardAddressSetting",
         on<IOfflineAddressSetting>([](auto* p) { return p->DiscardAddressSetting(); }), ""},
        {com::uuidOf<IOfflineAddressSetting>(), "GetChildList", on<IOfflineAddressSetting>([=](auto* p) {
             BSTR b = nullptr;
             const HRESULT hr = p->GetChildList(&b);
             textOut(b);
             return hr;
         }),
         "<Topology/>"},
        {com::uuidOf<IOfflineAddressSetting>(), "SetOfflineStationAddress key 9",
         on<IOfflineAddressSetting>([](auto* p) { return p->SetOfflineStationAddress(_bstr_t("key"), 9); }), ""},
        {com::uuidOf<IOfflineAddressSetting>(), "GetStationAddress", on<IOfflineAddressSetting>([=](auto* p) {
             // Starts at 0 while the object answers 1, so an out value that is not carried back
             // fails the comparison.
             LONG v = 0;
             const HRESULT hr = p->GetStationAddress(&v);
             longOut(v);
             return hr;
         }),
         "1"},
        {com::uuidOf<IOfflineAddressSetting>(), "GetPossibleStationAddress",
         on<IOfflineAddressSetting>([=](auto* p) {
             LONG v = 0;
             const HRESULT hr = p->GetPossibleStationAddress(&v);
             longOut(v);
             return hr;
         }),
         "2"},
        {com::uuidOf<IBusParameterAdministration>(), "ApplyBusParameters",
         on<IBusParameterAdministration>([](auto* p) { return p->ApplyBusParameters(); }), ""},
        {com::uuidOf<IBusParameterAdministration>(), "DiscardBusParameters true",
         on<IBusParameterAdministration>([](auto* p) { return p->DiscardBusParameters(VARIANT_TRUE); }), ""},
        {com::uuidOf<IBusParameterAdministration>(), "GetBusParameterDescription 3",
         on<IBusParameterAdministration>([=](auto* p) {
             BSTR b = nullptr;
             const HRESULT hr = p->GetBusParameterDescription(3, &b);
             textOut(b);
             return hr;
         }),
         "<ControlData/>"},
        {com::uuidOf<IBusParameterAdministration>(), "SetBusParameterEngineeringValue 0 9600",
         on<IBusParameterAdministration>([=](auto* p) {
             BSTR b = nullptr;
             // The temporary _bstr_t lives until the end of the full expression, so the input
             // string outlasts the call.
             const HRESULT hr = p->SetBusParameterEngineeringValue(0, _bstr_t("9600"), &b);
             textOut(b);
             return hr;
         }),
         "bad"},
        {com::uuidOf<IBusParameterAdministration>(), "RefreshBusParameter",
         on<IBusParameterAdministration>([](auto* p) { return p->RefreshBusParameter(); }), ""},
        {com::uuidOf<IBusParameterAdministration>(), "StartAutoDetectBusParameter",
         on<IBusParameterAdministration>([](auto* p) { return p->StartAutoDetectBusParameter(); }), ""},
        {com::uuidOf<IBusParameterAdministration>(), "StopAutoDetectBusParameter",
         on<IBusParameterAdministration>([](auto* p) { return p->StopAutoDetectBusParameter(); }), ""},
        {com::uuidOf<IOnlineAddressSetting>(), "GetHighestStationAddress", on<IOnlineAddressSetting>([=](auto* p) {
             LONG v = 0;
             const HRESULT hr = p->GetHighestStationAddress(&v);
             longOut(v);
             return hr;
         }),
         "126"},
        {com::uuidOf<IOnlineAddressSetting>(), "SetOnlineAddress 5 7",
         on<IOnlineAddressSetting>([](auto* p) { return p->SetOnlineAddress(5, 7); }), ""},
        {com::uuidOf<ILiveList>(), "StartScan 0 126", on<ILiveList>([=](auto* p) {
             // Starts as the opposite of the expected answer, so "true" can come only from the
             // call.
             VARIANT_BOOL f = VARIANT_FALSE;
             const HRESULT hr = p->StartScan(0, 126, &f);
             flagOut(f);
             return hr;
         }),
         "true"},
        {com::uuidOf<ILiveList>(), "StopScan", on<ILiveList>([=](auto* p) {
             VARIANT_BOOL f = VARIANT_FALSE;
             const HRESULT hr = p->StopScan(&f);
             flagOut(f);
             return hr;
         }),
         "true"},
        {com::uuidOf<ILiveList>(), "OpenAdvancedLiveListInfo",
         on<ILiveList>([](auto* p) { return p->OpenAdvancedLiveListInfo(); }), ""},
        {com::uuidOf<ILiveList>(), "GetHighestStationAddress", on<ILiveList>([=](auto* p) {
             LONG v = 0;
             const HRESULT hr = p->GetHighestStationAddress(&v);
             longOut(v);
             return hr;
         }),
         "126"},
    };
}

// The global interface table is one per process, so a cookie registered through a pointer from one
// thread is valid through a pointer fetched on another.
com::ComPtr<IGlobalInterfaceTable> table()
{
    com::ComPtr<IGlobalInterfaceTable> git;
    com::getGlobalInterfaceTable(IID_IGlobalInterfaceTable, git.putVoid());
    return git;
}

// Registers one object once per row from its own apartment, then fetches each interface elsewhere
// and calls it. Each row checks the arguments, the executing thread and the out value.
TEST(DeviceInterfaceProxies, EachMethodRunsOnTheObjectsThreadWithItsArgumentsAndOutValues)
{
    const std::vector<Row> table_ = rows();
    std::vector<DWORD> cookies;
    // The cookies are read straight after this construction, so the test relies on the setup
    // having finished by then.
    StaThread owner([&] {
        // This local reference ends with the setup; from then on the references held by the table
        // keep the object alive.
        auto object = com::makeObject<Device>();
        for (const Row& r : table_) {
            com::ComPtr<IUnknown> typed;
            // Asks for the exact interface, because the table expects a pointer that belongs to
            // the iid it is registered under.
            ASSERT_EQ(object->QueryInterface(r.iid, typed.putVoid()), S_OK) << r.call;
            DWORD cookie = 0;
            ASSERT_EQ(table()->RegisterInterfaceInGlobal(typed.get(), r.iid, &cookie), S_OK) << r.call;
            cookies.push_back(cookie);
        }
    });
    // A failed ASSERT in the setup leaves only the lambda, so this check stops the test before a
    // row is used without its cookie.
    ASSERT_EQ(cookies.size(), table_.size());
    const std::size_t ownerThread = threadHash(owner.id());

    runWhileServing([&] {
        for (std::size_t i = 0; i < table_.size(); ++i) {
            const Row& r = table_[i];
            SCOPED_TRACE(r.call);
            com::ComPtr<IUnknown> proxy;
            ASSERT_EQ(table()->GetInterfaceFromGlobal(cookies[i], r.iid, proxy.putVoid()), S_OK);
            // Shows that the call is really marshalled; a direct pointer would run the method on
            // the calling thread.
            EXPECT_TRUE(com::isProxy(proxy.get()));
            // Rows without an out value expect an empty text, so the previous row's value must go
            // first.
            g_out.clear();
            ASSERT_EQ(r.invoke(proxy.get()), S_OK);
            std::vector<std::pair<std::string, std::size_t>> calls;
            {
                // Taking the list and leaving it empty limits each row to its own call. For the
                // StartScan row it holds just "StartScan 0 126" with the owner's thread hash.
                std::lock_guard lock(g_mutex);
                calls = std::exchange(g_calls, {});
            }
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].first, r.call);
            EXPECT_EQ(calls[0].second, ownerThread);
            EXPECT_EQ(g_out, r.out);
        }
    });
    // Each registration holds its own reference to the object, so every cookie is revoked. This
    // happens while owner, and with it the object's thread, is still in scope.
    for (DWORD cookie : cookies)
        table()->RevokeInterfaceFromGlobal(cookie);
}

} // namespace
