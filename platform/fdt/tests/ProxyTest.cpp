// Every FDT interface reaches an object of a single-threaded apartment from a worker through its
// proxy: the call runs on the object's thread.
#include "platform/com/BstrT.h"
#include "platform/com/ComObject.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/VariantT.h"
#include "platform/com/tests/ApartmentThreads.h"
#include "platform/fdt/IDTMBaseServices.h"
#include "platform/fdt/IDtm.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "platform/fdt/IDtmAuditTrailEvents.h"
#include "platform/fdt/IDtmChannel.h"
#include "platform/fdt/IDtmDocuments.h"
#include "platform/fdt/IDtmEvents.h"
#include "platform/fdt/IDtmSingleDeviceDataAccess.h"
#include "platform/fdt/IFdtChannelTopology.h"
#include "platform/fdt/IFdtEvents.h"
#include "platform/fdt/IFdtFrameExtension.h"
#include "platform/fdt/IFdtFrameServices.h"
#include "platform/fdt/ILinkedDTMList.h"
#include "platform/fdt/IUpdateUI.h"

#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

using comtest::runWhileServing;
using comtest::StaThread;
using comtest::threadHash;

// Records the name of each call and the thread it ran on; out values get a mark of the method.
class Everything : public IDtm,
                   public IDtmParameter,
                   public IDtmInformation,
                   public IDtmDocumentation,
                   public IDtmActiveXInformation,
                   public IDtmChannel,
                   public IFdtChannelCollection,
                   public IFdtChannelCollectionEdit,
                   public IFdtChannel,
                   public IFdtCommunication,
                   public IFdtCommunicationEvents,
                   public IFdtCommunicationEvents2,
                   public IFdtChannelSubTopology,
                   public IFdtChannelSubTopology2,
                   public IFdtChannelScan,
                   public IFdtFunctionBlockData,
                   public IFdtEvents,
                   public IDtmSingleDeviceDataAccess,
                   public IDtmSingleDeviceDataAccessEvents,
                   public IFdtContainer,
                   public IDtmEvents,
                   public IDtmEvents2,
                   public IDtmScanEvents,
                   public IDtmAuditTrailEvents,
                   public IFdtTopology,
                   public IFdtActiveX,
                   public IFdtDialog,
                   public IFdtFrameExtension,
                   public IDtmActiveXControl,
                   public IUpdateUI,
                   public IDTMBaseServices,
                   public IDTMUIRegistration,
                   public ILinkedDTMList {
public:
    using Interfaces = com::InterfaceMap<
        IDtm, IDtmParameter, IDtmInformation, IDtmDocumentation, IDtmActiveXInformation, IDtmChannel,
        IFdtChannelCollection, IFdtChannelCollectionEdit, IFdtChannel, IFdtCommunication, IFdtCommunicationEvents,
        IFdtCommunicationEvents2, IFdtChannelSubTopology, IFdtChannelSubTopology2, IFdtChannelScan,
        IFdtFunctionBlockData, IFdtEvents, IDtmSingleDeviceDataAccess, IDtmSingleDeviceDataAccessEvents,
        IFdtContainer, IDtmEvents, IDtmEvents2, IDtmScanEvents, IDtmAuditTrailEvents, IFdtTopology, IFdtActiveX,
        IFdtDialog, IFdtFrameExtension, IDtmActiveXControl, IUpdateUI, IDTMBaseServices, IDTMUIRegistration,
        ILinkedDTMList>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO

    struct Call {
        // The two ScanRequest overloads and the two pairs of LockDataSet and UnlockDataSet log a
        // qualified name, such as "SubTopology::ScanRequest" against "ChannelScan::ScanRequest". A
        // call that lands in the wrong overload therefore shows up as a wrong name.
        std::string name;
        // Hash of the thread the method body ran on, comparable with threadHash(owner.id()) in the
        // test.
        std::size_t thread;
    };
    // Hands over the calls logged so far and leaves the log empty. The test takes them after every
    // row, so what it gets belongs to that row alone. It is static because the worker holds
    // nothing but a proxy and could not reach a member of the object through it.
    static std::vector<Call> takeCalls()
    {
        std::lock_guard lock(mutex);
        // The result is built before the lock guard is destroyed, so the swap is complete before
        // another thread can add to the log.
        return std::exchange(calls, {});
    }

    // IDtm
    HRESULT Environment(BSTR, IFdtContainer*, VARIANT_BOOL* r) override { return yes("Environment", r); }
    HRESULT InitNew(BSTR, VARIANT_BOOL* r) override { return yes("InitNew", r); }
    HRESULT Config(BSTR, VARIANT_BOOL* r) override { return yes("Config", r); }
    HRESULT SetCommunication(IFdtCommunication*, VARIANT_BOOL* r) override { return yes("SetCommunication", r); }
    HRESULT PrepareToRelease(VARIANT_BOOL* r) override { return yes("PrepareToRelease", r); }
    HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* r) override { return yes("PrepareToReleaseCommunication", r); }
    HRESULT ReleaseCommunication(VARIANT_BOOL* r) override { return yes("ReleaseCommunication", r); }
    HRESULT PrepareToDelete(VARIANT_BOOL* r) override { return yes("PrepareToDelete", r); }
    HRESULT SetLanguage(LONG, VARIANT_BOOL* r) override { return yes("SetLanguage", r); }
    HRESULT GetFunctions(BSTR, BSTR* t) override { return text("GetFunctions", t); }
    HRESULT InvokeFunctionRequest(BSTR, BSTR, VARIANT_BOOL* r) override { return yes("InvokeFunctionRequest", r); }
    HRESULT PrivateDialogEnabled(VARIANT_BOOL, VARIANT_BOOL* r) override { return yes("PrivateDialogEnabled", r); }
    // IDtmParameter, IDtmInformation, IDtmDocumentation, IDtmActiveXInformation
    HRESULT GetParameters(BSTR, BSTR* t) override { return text("GetParameters", t); }
    HRESULT SetParameters(BSTR, BSTR, VARIANT_BOOL* r) override { return yes("SetParameters", r); }
    HRESULT GetInformation(BSTR* t) override { return text("GetInformation", t); }
    HRESULT GetDocumentation(BSTR, BSTR* t) override { return text("GetDocumentation", t); }
    HRESULT GetActiveXGuid(BSTR, BSTR* t) override { return text("GetActiveXGuid", t); }
    HRESULT GetActiveXProgId(BSTR, BSTR* t) override { return text("GetActiveXProgId", t); }
    // IDtmChannel, the channel collection, IFdtChannel
    HRESULT GetChannels(IFdtChannelCollection** c) override { return self("GetChannels", c); }
    // One body overrides GetCount of both IFdtChannelCollection and ILinkedDTMList, since the
    // signatures are the same. The log cannot tell through which of the two a call came.
    HRESULT GetCount(LONG* n) override { return number("GetCount", n); }
    HRESULT Item(VARIANT, IFdtChannel** c) override { return self("Item", c); }
    HRESULT Add(BSTR, IFdtChannel*) override { return hit("Add"); }
    HRESULT RemoveAll() override { return hit("RemoveAll"); }
    HRESULT GetChannelPath(BSTR* t) override { return text("GetChannelPath", t); }
    HRESULT GetChannelParameters(BSTR, BSTR, BSTR* t) override { return text("GetChannelParameters", t); }
    HRESULT SetChannelParameters(BSTR, BSTR, BSTR, VARIANT_BOOL* r) override { return yes("SetChannelParameters", r); }
    // IFdtCommunication and its events
    HRESULT Abort(BSTR) override { return hit("Abort"); }
    // The events pointer is ignored, so the row may pass nullptr for it and exercise just the
    // strings and the flag.
    HRESULT ConnectRequest(IFdtCommunicationEvents*, BSTR, BSTR, BSTR, VARIANT_BOOL* r) override
    {
        return yes("ConnectRequest", r);
    }
    HRESULT DisconnectRequest(BSTR, BSTR, VARIANT_BOOL* r) override { return yes("DisconnectRequest", r); }
    HRESULT TransactionRequest(BSTR, BSTR, VARIANT_BOOL* r) override { return yes("TransactionRequest", r); }
    HRESULT GetSupportedProtocols(BSTR* t) override { return text("GetSupportedProtocols", t); }
    HRESULT SequenceBegin(BSTR, VARIANT_BOOL* r) override { return yes("SequenceBegin", r); }
    HRESULT SequenceStart(BSTR, VARIANT_BOOL* r) override { return yes("SequenceStart", r); }
    HRESULT SequenceEnd(BSTR, VARIANT_BOOL* r) override { return yes("SequenceEnd", r); }
    HRESULT OnAbort(BSTR) override { return hit("OnAbort"); }
    HRESULT OnConnectResponse(BSTR, BSTR) override { return hit("OnConnectResponse"); }
    HRESULT OnDisconnectResponse(BSTR, BSTR) override { return hit("OnDisconnectResponse"); }
    HRESULT OnTransactionResponse(BSTR, BSTR) override { return hit("OnTransactionResponse"); }
    HRESULT OnConnectResponse2(BSTR, BSTR, BSTR) override { return hit("OnConnectResponse2"); }
    // Channel topology, scan and function-block data
    HRESULT ScanRequest(BSTR, VARIANT_BOOL* r) override { return yes("SubTopology::ScanRequest", r); }
    HRESULT ValidateAddChild(BSTR, VARIANT_BOOL* r) override { return yes("ValidateAddChild", r); }
    HRESULT ValidateRemoveChild(BSTR, VARIANT_BOOL* r) override { return yes("ValidateRemoveChild", r); }
    HRESULT OnAddChild(BSTR) override { return hit("OnAddChild"); }
    HRESULT OnRemoveChild(BSTR) override { return hit("OnRemoveChild"); }
    HRESULT SetChildrenAddresses(BSTR, BSTR* t) override { return text("SetChildrenAddresses", t); }
    // Differs from the ScanRequest of the sub-topology by its second BSTR, which is how the
    // compiler keeps the two overrides apart.
    HRESULT ScanRequest(BSTR, BSTR, VARIANT_BOOL* r) override { return yes("ChannelScan::ScanRequest", r); }
    HRESULT CancelAction(BSTR, VARIANT_BOOL* r) override { return yes("CancelAction", r); }
    HRESULT IsFunctionBlockDataSupported(BSTR, VARIANT_BOOL* r) override
    {
        return yes("IsFunctionBlockDataSupported", r);
    }
    HRESULT GetFunctionBlockData(BSTR, BSTR* t) override { return text("GetFunctionBlockData", t); }
    // IFdtEvents (OnParameterChanged is shared with IDtmEvents)
    HRESULT OnChildParameterChanged(BSTR) override { return hit("OnChildParameterChanged"); }
    HRESULT OnParameterChanged(BSTR, BSTR) override { return hit("OnParameterChanged"); }
    HRESULT OnLockDataSet(BSTR, BSTR) override { return hit("OnLockDataSet"); }
    HRESULT OnUnlockDataSet(BSTR, BSTR, VARIANT_BOOL* r) override { return yes("OnUnlockDataSet", r); }
    // Single-device data access
    HRESULT CancelRequest(BSTR, VARIANT_BOOL* r) override { return yes("CancelRequest", r); }
    HRESULT ItemListRequest(BSTR, VARIANT_BOOL* r) override { return yes("ItemListRequest", r); }
    HRESULT ReadRequest(BSTR, BSTR, VARIANT_BOOL* r) override { return yes("ReadRequest", r); }
    HRESULT WriteRequest(BSTR, BSTR, VARIANT_BOOL* r) override { return yes("WriteRequest", r); }
    HRESULT OnItemListResponse(BSTR, BSTR, BSTR) override { return hit("OnItemListResponse"); }
    HRESULT OnDeviceItemListChanged(BSTR) override { return hit("OnDeviceItemListChanged"); }
    HRESULT OnReadResponse(BSTR, BSTR, BSTR) override { return hit("OnReadResponse"); }
    HRESULT OnWriteResponse(BSTR, BSTR, BSTR) override { return hit("OnWriteResponse"); }
    // The frame's interfaces
    HRESULT SaveRequest(BSTR, VARIANT_BOOL* r) override { return yes("SaveRequest", r); }
    HRESULT GetXMLSchemaPath(BSTR* t) override { return text("GetXMLSchemaPath", t); }
    HRESULT LockDataSet(BSTR, VARIANT_BOOL* r) override { return yes("Container::LockDataSet", r); }
    HRESULT UnlockDataSet(BSTR, VARIANT_BOOL* r) override { return yes("Container::UnlockDataSet", r); }
    HRESULT OnErrorMessage(BSTR, BSTR) override { return hit("OnErrorMessage"); }
    HRESULT OnProgress(BSTR, BSTR, SHORT, VARIANT_BOOL) override { return hit("OnProgress"); }
    HRESULT OnUploadFinished(BSTR, VARIANT_BOOL) override { return hit("OnUploadFinished"); }
    HRESULT OnDownloadFinished(BSTR, VARIANT_BOOL) override { return hit("OnDownloadFinished"); }
    HRESULT OnApplicationClosed(BSTR) override { return hit("OnApplicationClosed"); }
    HRESULT OnFunctionChanged(BSTR) override { return hit("OnFunctionChanged"); }
    HRESULT OnChannelFunctionChanged(BSTR, BSTR) override { return hit("OnChannelFunctionChanged"); }
    HRESULT OnPrint(BSTR, BSTR) override { return hit("OnPrint"); }
    HRESULT OnNavigation(BSTR, BSTR) override { return hit("OnNavigation"); }
    HRESULT OnOnlineStateChanged(BSTR, VARIANT_BOOL) override { return hit("OnOnlineStateChanged"); }
    HRESULT OnPreparedToRelease(BSTR) override { return hit("OnPreparedToRelease"); }
    HRESULT OnPreparedToReleaseCommunication(BSTR) override { return hit("OnPreparedToReleaseCommunication"); }
    HRESULT OnInvokedFunctionFinished(BSTR, VARIANT_BOOL) override { return hit("OnInvokedFunctionFinished"); }
    HRESULT OnScanResponse(BSTR, BSTR) override { return hit("OnScanResponse"); }
    HRESULT OnStateChanged(BSTR, BSTR) override { return hit("OnStateChanged"); }
    HRESULT OnStartTransaction(BSTR, VARIANT_BOOL* r) override { return yes("OnStartTransaction", r); }
    HRESULT OnAuditTrailEvent(BSTR, BSTR) override { return hit("OnAuditTrailEvent"); }
    HRESULT OnEndTransaction(BSTR, VARIANT_BOOL* r) override { return yes("OnEndTransaction", r); }
    HRESULT GetChildNodes(BSTR, BSTR, BSTR* t) override { return text("GetChildNodes", t); }
    HRESULT CreateChild(BSTR, BSTR, BSTR* t) override { return text("CreateChild", t); }
    HRESULT DeleteChild(BSTR, BSTR, VARIANT_BOOL* r) override { return yes("DeleteChild", r); }
    // The out pointer is a plain IUnknown, which self has to treat apart from the other
    // interfaces.
    HRESULT GetDtmForSystemTag(BSTR, IUnknown** dtm) override { return self("GetDtmForSystemTag", dtm); }
    HRESULT ReleaseDtmForSystemTag(BSTR, VARIANT_BOOL* r) override { return yes("ReleaseDtmForSystemTag", r); }
    HRESULT OpenActiveXControlRequest(BSTR, BSTR, VARIANT_BOOL* r) override
    {
        return yes("OpenActiveXControlRequest", r);
    }
    HRESULT CloseActiveXControlRequest(BSTR, VARIANT_BOOL* r) override { return yes("CloseActiveXControlRequest", r); }
    HRESULT UserDialog(BSTR, BSTR, BSTR* t) override { return text("UserDialog", t); }
    HRESULT OnExtensionEvent1(BSTR, BSTR) override { return hit("OnExtensionEvent1"); }
    HRESULT OnExtensionEvent2(BSTR, BSTR) override { return hit("OnExtensionEvent2"); }
    HRESULT OnExtensionEvent3(BSTR, BSTR) override { return hit("OnExtensionEvent3"); }
    HRESULT OnExtensionEvent4(BSTR, BSTR) override { return hit("OnExtensionEvent4"); }
    // The controls' interfaces and the DTM's services for them
    HRESULT Init(BSTR, BSTR, IUnknown*, VARIANT_BOOL* r) override { return yes("Init", r); }
    HRESULT UpdateUI(LONG, VARIANT) override { return hit("UpdateUI"); }
    HRESULT CloseRequest(BSTR) override { return hit("CloseRequest"); }
    HRESULT GetText(BSTR, BSTR* t) override { return text("GetText", t); }
    // The data services' form takes no string, unlike the container's form above; both exist side
    // by side as overloads, and the logged prefix says which one ran.
    HRESULT LockDataSet(VARIANT_BOOL* r) override { return yes("Services::LockDataSet", r); }
    HRESULT UnlockDataSet(VARIANT_BOOL* r) override { return yes("Services::UnlockDataSet", r); }
    HRESULT GetVersionInfo(BSTR* t) override { return text("GetVersionInfo", t); }
    HRESULT GetDTMInfo(BSTR* t) override { return text("GetDTMInfo", t); }
    // Answers with a VARIANT holding the method's name, so a string inside a variant crosses the
    // apartments too. It cannot use text, which writes to a bare BSTR.
    HRESULT GetItem(BSTR, VARIANT* v) override
    {
        // Frees whatever the variant held before it is overwritten. This needs an initialised
        // variant, because VariantClear reads vt to decide what to free.
        VariantClear(v);
        v->vt = VT_BSTR;
        // The string belongs to the variant from here on, and clearing the variant frees it; this
        // method must not free it itself.
        v->bstrVal = SysAllocString(u"GetItem");
        return hit("GetItem");
    }
    HRESULT SetItem(BSTR, VARIANT, VARIANT_BOOL* r) override { return yes("SetItem", r); }
    HRESULT RegisterActiveXControl(BSTR, BSTR, IUnknown*, VARIANT_BOOL, VARIANT_BOOL* r) override
    {
        return yes("RegisterActiveXControl", r);
    }
    HRESULT UnregisterActiveXControl(BSTR, VARIANT_BOOL, VARIANT_BOOL* r) override
    {
        return yes("UnregisterActiveXControl", r);
    }
    // ILinkedDTMList (GetCount is shared with the channel collection)
    HRESULT Refresh(BSTR, BSTR) override { return hit("Refresh"); }
    HRESULT Clear() override { return hit("Clear"); }
    HRESULT GetTag(LONG, BSTR* t) override { return text("GetTag", t); }
    HRESULT GetName(LONG, BSTR* t) override { return text("GetName", t); }
    HRESULT GetBusInformation(LONG, BSTR* t) override { return text("GetBusInformation", t); }
    HRESULT SetBusInformation(LONG, BSTR) override { return hit("SetBusInformation"); }

protected:
    // Protected, so outside code can neither delete an Everything directly nor keep one as a local
    // variable. Its life is meant to end through its reference count.
    ~Everything() = default;

private:
    // Every method of the object ends here, directly or through yes, text, number or self. It must
    // run in the method's own body, because threadHash() without an argument describes the calling
    // thread, and that is the fact the test is after.
    static HRESULT hit(const char* name)
    {
        // The object's thread writes the log while takeCalls is run by the worker, so both go
        // through the same mutex.
        std::lock_guard lock(mutex);
        calls.push_back({name, threadHash()});
        return S_OK;
    }
    // Sets the answer to VARIANT_TRUE, which differs from the VARIANT_FALSE an Outs starts with. A
    // changed flag on the worker's side thus shows that the value travelled back.
    static HRESULT yes(const char* name, VARIANT_BOOL* result)
    {
        *result = VARIANT_TRUE;
        return hit(name);
    }
    // Answers with the method's own name: "GetTag" comes back as the UTF-16 string "GetTag". The
    // test can then compare the text with the row's method and needs no separate expected value.
    // The caller owns the string that SysAllocString made.
    static HRESULT text(const char* name, BSTR* out)
    {
        *out = SysAllocString(com::utf8ToUtf16(name).c_str());
        return hit(name);
    }
    // Gives 42 as the mark, which cannot be mistaken for the 0 that an Outs starts with.
    static HRESULT number(const char* name, LONG* out)
    {
        *out = 42;
        return hit(name);
    }
    template <class I>
    HRESULT self(const char* name, I** out)
    {
        // The object has an IUnknown base in each of its interfaces, so a direct conversion to
        // IUnknown* would be ambiguous and is routed through IDtm. The test must be if constexpr:
        // with a plain if, the other branch would still have to compile for IUnknown.
        if constexpr (std::is_same_v<I, IUnknown>)
            *out = static_cast<IDtm*>(this);
        else
            *out = this;
        (*out)->AddRef();
        return hit(name);
    }

    // The mutex and the log are shared by all objects of the class, so they can be used without
    // one and outlive the object under test.
    static inline std::mutex mutex;
    static inline std::vector<Call> calls;
};

// Fetches the global interface table. The owner's thread and the worker each call this for
// themselves, yet a cookie registered by one is valid for the other, as both reach the same table.
com::ComPtr<IGlobalInterfaceTable> table()
{
    com::ComPtr<IGlobalInterfaceTable> git;
    com::getGlobalInterfaceTable(IID_IGlobalInterfaceTable, git.putVoid());
    return git;
}

// One call through one interface: the name the object records and how the worker makes it.
struct Row {
    // The same id serves to query the object, to register the pointer and to fetch it again, so
    // the pointer that call receives is of the interface the row was made for.
    IID iid;
    // Must equal the name the object logs, qualifier included. For rows that return a string it is
    // the expected text as well.
    std::string method;
    // Takes an IUnknown* so that rows for different interfaces fit in one vector; the typed call
    // is hidden inside.
    std::function<HRESULT(IUnknown*)> call;
};

template <class I, class Call>
Row row(std::string method, Call call)
{
    // The cast does no QueryInterface. It is valid only for a pointer that was obtained with this
    // row's iid, which the test ensures by passing r.iid to GetInterfaceFromGlobal.
    return {com::uuidOf<I>(), std::move(method), [call](IUnknown* p) { return call(static_cast<I*>(p)); }};
}

// Out values the calls below leave (freed by the row's end).
struct Outs {
    // Starts false so that any other value means the call wrote it.
    VARIANT_BOOL flag = VARIANT_FALSE;
    // Owns the string a call returns; assigning a new Outs frees the earlier one.
    _bstr_t text;
    LONG number = 0;
};

// Builds at least one row for each interface in Everything's map; IDtm has two, one answering with
// a flag and one with text. The lambdas keep references into o, so o must outlive the rows and
// stay where it is. An interface added to Everything needs its base, its map entry, its overrides
// and a row here to be covered.
std::vector<Row> rows(Outs& o)
{
    // The rows capture these by value, since both are gone once this function has returned.
    const _bstr_t a(u"a"), b(u"b");
    // Runs when a row is called, not when the table is built, so the address is taken from o.text
    // as it is at the time of that call.
    auto txt = [&o] { return o.text.GetAddress(); };
    return {
        row<IDtm>("Environment", [&o, a](IDtm* p) { return p->Environment(a, nullptr, &o.flag); }),
        row<IDtm>("GetFunctions", [txt, a](IDtm* p) { return p->GetFunctions(a, txt()); }),
        row<IDtmParameter>("SetParameters", [&o, a](IDtmParameter* p) { return p->SetParameters(a, a, &o.flag); }),
        row<IDtmInformation>("GetInformation", [txt](IDtmInformation* p) { return p->GetInformation(txt()); }),
        row<IDtmDocumentation>("GetDocumentation",
                               [txt, a](IDtmDocumentation* p) { return p->GetDocumentation(a, txt()); }),
        row<IDtmActiveXInformation>("GetActiveXProgId",
                                    [txt, a](IDtmActiveXInformation* p) { return p->GetActiveXProgId(a, txt()); }),
        row<IDtmChannel>("GetChannels",
                         [](IDtmChannel* p) {
                             // Local to the lambda, so the returned reference is released on the
                             // worker, the thread that received it, before the row ends.
                             com::ComPtr<IFdtChannelCollection> channels;
                             const HRESULT hr = p->GetChannels(channels.put());
                             // The collection handed out is again a proxy.
                             EXPECT_TRUE(channels && com::isProxy(channels.get()));
                             // The result goes back to the test, which asserts S_OK for all rows
                             // alike. The pointer check above uses EXPECT because the ASSERT
                             // macros return without a value, which a lambda returning HRESULT
                             // does not allow.
                             return hr;
                         }),
        row<IFdtChannelCollection>("GetCount", [&o](IFdtChannelCollection* p) { return p->GetCount(&o.number); }),
        row<IFdtChannelCollectionEdit>("RemoveAll", [](IFdtChannelCollectionEdit* p) { return p->RemoveAll(); }),
        row<IFdtChannel>("SetChannelParameters",
                         [&o, a](IFdtChannel* p) { return p->SetChannelParameters(a, a, a, &o.flag); }),
        row<IFdtCommunication>("ConnectRequest",
                               [&o, a](IFdtCommunication* p) { return p->ConnectRequest(nullptr, a, a, a, &o.flag); }),
        row<IFdtCommunicationEvents>("OnTransactionResponse",
                                     [a, b](IFdtCommunicationEvents* p) { return p->OnTransactionResponse(a, b); }),
        row<IFdtCommunicationEvents2>("OnConnectResponse2",
                                      [a](IFdtCommunicationEvents2* p) { return p->OnConnectResponse2(a, a, a); }),
        row<IFdtChannelSubTopology>("SubTopology::ScanRequest",
                                    [&o, a](IFdtChannelSubTopology* p) { return p->ScanRequest(a, &o.flag); }),
        row<IFdtChannelSubTopology2>("SetChildrenAddresses",
                                     [txt, a](IFdtChannelSubTopology2* p) { return p->SetChildrenAddresses(a, txt()); }),
        row<IFdtChannelScan>("ChannelScan::ScanRequest",
                             [&o, a, b](IFdtChannelScan* p) { return p->ScanRequest(a, b, &o.flag); }),
        row<IFdtFunctionBlockData>("GetFunctionBlockData",
                                   [txt, a](IFdtFunctionBlockData* p) { return p->GetFunctionBlockData(a, txt()); }),
        row<IFdtEvents>("OnUnlockDataSet", [&o, a](IFdtEvents* p) { return p->OnUnlockDataSet(a, a, &o.flag); }),
        row<IDtmSingleDeviceDataAccess>(
            "ReadRequest", [&o, a](IDtmSingleDeviceDataAccess* p) { return p->ReadRequest(a, a, &o.flag); }),
        row<IDtmSingleDeviceDataAccessEvents>(
            "OnReadResponse", [a](IDtmSingleDeviceDataAccessEvents* p) { return p->OnReadResponse(a, a, a); }),
        row<IFdtContainer>("SaveRequest", [&o, a](IFdtContainer* p) { return p->SaveRequest(a, &o.flag); }),
        row<IDtmEvents>("OnProgress", [a](IDtmEvents* p) { return p->OnProgress(a, a, 50, VARIANT_TRUE); }),
        row<IDtmEvents2>("OnStateChanged", [a](IDtmEvents2* p) { return p->OnStateChanged(a, a); }),
        row<IDtmScanEvents>("OnScanResponse", [a](IDtmScanEvents* p) { return p->OnScanResponse(a, a); }),
        row<IDtmAuditTrailEvents>("OnEndTransaction",
                                  [&o, a](IDtmAuditTrailEvents* p) { return p->OnEndTransaction(a, &o.flag); }),
        row<IFdtTopology>("GetDtmForSystemTag",
                          [a](IFdtTopology* p) {
                              // Typed as IUnknown, unlike the channel collection: this row covers
                              // an interface pointer that is handed out without a more specific
                              // type.
                              com::ComPtr<IUnknown> dtm;
                              const HRESULT hr = p->GetDtmForSystemTag(a, dtm.put());
                              // The pointer is tested for null first, so isProxy is asked only
                              // about a real object. A direct pointer here would let the worker
                              // call into the other apartment without a switch of threads.
                              EXPECT_TRUE(dtm && com::isProxy(dtm.get()));
                              return hr;
                          }),
        row<IFdtActiveX>("CloseActiveXControlRequest",
                         [&o, a](IFdtActiveX* p) { return p->CloseActiveXControlRequest(a, &o.flag); }),
        row<IFdtDialog>("UserDialog", [txt, a](IFdtDialog* p) { return p->UserDialog(a, a, txt()); }),
        row<IFdtFrameExtension>("OnExtensionEvent4", [a, b](IFdtFrameExtension* p) { return p->OnExtensionEvent4(a, b); }),
        row<IDtmActiveXControl>("Init", [&o, a](IDtmActiveXControl* p) { return p->Init(a, a, nullptr, &o.flag); }),
        row<IUpdateUI>("UpdateUI", [](IUpdateUI* p) { return p->UpdateUI(1, _variant_t(u"<DTMInfo/>")); }),
        row<IDTMBaseServices>("GetItem",
                              [&o, a](IDTMBaseServices* p) {
                                  // Starts out as VT_EMPTY, so there is nothing to free when the
                                  // object clears it, and it releases the returned string when the
                                  // lambda ends.
                                  _variant_t value;
                                  const HRESULT hr = p->GetItem(a, &value);
                                  // Copies the string out of the variant into the common out
                                  // value, so the test's text check covers this row like those
                                  // with a BSTR answer.
                                  o.text = _bstr_t(value);
                                  return hr;
                              }),
        row<IDTMUIRegistration>("UnregisterActiveXControl", [&o, a](IDTMUIRegistration* p) {
            return p->UnregisterActiveXControl(a, VARIANT_TRUE, &o.flag);
        }),
        row<ILinkedDTMList>("GetBusInformation", [txt](ILinkedDTMList* p) { return p->GetBusInformation(1, txt()); }),
    };
}

// The owner's thread makes one object and registers it once per row; the worker then fetches each
// registration, makes the row's call and looks at the log. The order matters: cookies must be
// filled before the worker indexes them, and they are revoked only after its last call.
TEST(FdtProxies, EachInterfaceCarriesAWorkersCallToItsObjectsThread)
{
    // Runs parallel to table_: cookies[i] is the registration for table_[i], because both are
    // walked in the same order.
    std::vector<DWORD> cookies;
    Outs outs;
    // Refers to outs and is used by the lambda of owner. Being declared between the two, it is
    // destroyed after owner and before outs.
    const std::vector<Row> table_ = rows(outs);
    StaThread owner([&] {
        // Made inside the owner's lambda so that the object belongs to that thread's apartment.
        // This local reference ends with the lambda; from then on the references held by the
        // global interface table keep the object alive.
        auto object = com::makeObject<Everything>();
        for (const Row& r : table_) {
            DWORD cookie = 0;
            com::ComPtr<IUnknown> typed;
            // Queries for the row's interface instead of reusing one pointer, because each
            // interface is a separate base with its own address in the object.
            ASSERT_EQ(object->QueryInterface(r.iid, typed.putVoid()), S_OK) << r.method;
            // Registered on the object's own thread, so that the table ties the pointer to this
            // apartment and a fetch from elsewhere yields a proxy.
            ASSERT_EQ(table()->RegisterInterfaceInGlobal(typed.get(), r.iid, &cookie), S_OK) << r.method;
            cookies.push_back(cookie);
        }
    });
    // An ASSERT inside the lambda above leaves just the lambda. If the row at index 3 failed
    // there, cookies would hold 3 entries and the test would go on; this check stops it before
    // cookies[i] is read past the end.
    ASSERT_EQ(cookies.size(), table_.size());
    // Hashed the same way as in hit, so the two values can be compared directly.
    const std::size_t ownerThread = threadHash(owner.id());

    runWhileServing([&] {
        for (std::size_t i = 0; i < table_.size(); ++i) {
            const Row& r = table_[i];
            // Adds the row's method to every failure reported below, including those from the
            // EXPECT lines within a row's lambda; otherwise the loop would not show which
            // interface failed.
            SCOPED_TRACE(r.method);
            com::ComPtr<IUnknown> proxy;
            // A new pointer is fetched for each row and dropped at the end of the pass, so no row
            // depends on the proxy of another.
            ASSERT_EQ(table()->GetInterfaceFromGlobal(cookies[i], r.iid, proxy.putVoid()), S_OK);
            EXPECT_TRUE(com::isProxy(proxy.get()));
            // Assigned in place, since the rows hold references to outs. Without the reset, the
            // text "GetFunctions" left by the second row would still be there for the third,
            // SetParameters, which writes only the flag, and the comparison below would fail.
            outs = Outs{};
            ASSERT_EQ(r.call(proxy.get()), S_OK);
            // The call has returned by now, so its entry is already in the log.
            const auto calls = Everything::takeCalls();
            // Exactly one entry means the call arrived and was not delivered twice. It is an
            // ASSERT because the next lines read calls[0].
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].name, r.method);
            // The central check: the method body ran on the thread that made the object, although
            // the worker made the call.
            EXPECT_EQ(calls[0].thread, ownerThread);
            // What the method answered came back to the worker.
            if (outs.flag != VARIANT_FALSE) {
                // VARIANT_TRUE is -1, so a flag that came back as 1 would be nonzero yet fail
                // here.
                EXPECT_EQ(outs.flag, VARIANT_TRUE);
            }
            // Rows without a string answer leave the text at length 0 and have nothing to compare.
            if (outs.text.length() > 0) {
                EXPECT_TRUE(outs.text == r.method.c_str()) << com::utf16ToUtf8(static_cast<const OLECHAR*>(outs.text));
            }
        }
    });
    // Each registration holds a reference to the object until it is revoked. The owner is still in
    // scope here, so the object's thread has not been torn down when these references go.
    for (DWORD cookie : cookies)
        table()->RevokeInterfaceFromGlobal(cookie);
}

} // namespace
