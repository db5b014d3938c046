#pragma once
// The FDT channel of the DTM: the COM object through which the frame application reads and sets the
// channel's parameters, communicates through the DTM and manages the DTMs below the channel. The
// DTM base creates it (Create) with the channel's FDT channel modes and three collaborators it
// keeps owning: itself, the job handler and the device's channel callback.
//
// The channel keeps two documents: the channel parameter document (id and tag; for process-value
// channels also the protection flag and the frame application's tag) and the supported-protocols
// document. Tag, protection and frame application tag live in the DTM data set's repository under
// "ChannelProperty::<channel id>::<name>", so they are saved and loaded with the DTM; the parameter
// document is refreshed from there whenever it is read.
//
// A protected channel (process-value channel whose stored protection is "1") refuses every change
// of its tag or parameters with error 577, and a tag holding "/" is refused with 559, on every
// path: SetParameterXML, SetChannelTag, SetChannelParameters and the first SetChannelId.
//
// Used on the frame's apartment thread only; no locks.
#include "implementation/dtmbaselibrary/IChannelConfiguration.h"
#include "platform/com/BstrT.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/IFdtChannel.h"
#include "platform/fdt/IFdtChannelTopology.h"
#include "platform/fdt/IFdtCommunication.h"
#include "platform/msxml/XmlDocument.h"

class CChannelCallbackBase;
class IDTMBaseAccess;
class IDTMStatus;
class IJobHandlerBase;
class IRepository;

// The FDT channel modes, the bits of a channel's properties.
enum ChannelMode : long {
    ChannelModeCommunication = 1,
    ChannelModeModuleSlot = 2,
    ChannelModeProcessValue = 4,
};

class CChannel : public IChannelConfiguration,
                 public IFdtChannel,
                 public IFdtChannelSubTopology,
                 public IFdtChannelSubTopology2,
                 public IFdtCommunication,
                 public IFdtFunctionBlockData,
                 public IFdtChannelScan {
public:
    // The interfaces the channel offers by its properties; S_FALSE for any other id.
    HRESULT QueryChannelInterface(REFIID iid, void** object);
    using Interfaces = com::InterfaceMap<IChannelConfiguration, com::As<IDispatch, IChannelConfiguration>,
                                         IFdtChannel, com::QueryFunction<&CChannel::QueryChannelInterface>>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO

    // A new channel initialised with the five values, as IFdtChannel; null when it cannot be made.
    // A failed query other than E_NOINTERFACE leaves as a COM error.
    static com::ComPtr<IFdtChannel> Create(long properties, IDTMBaseAccess* dtmBase, IJobHandlerBase* jobHandler,
                                           CChannelCallbackBase* channelCallback, long jobHandlerArgument);

    CChannel();
    // Loads the two templates; E_OUTOFMEMORY when they cannot be loaded.
    HRESULT FinalConstruct();
    // Stores the five values; none of them is owned and all must outlive the channel.
    void Initialize(long properties, IDTMBaseAccess* dtmBase, IJobHandlerBase* jobHandler,
                    CChannelCallbackBase* channelCallback, long jobHandlerArgument);
    // True when IsChannelProtected answers VARIANT_TRUE.
    bool IsProtected();
    // The protocol id (compared ignoring case) is one the channel has added.
    bool IsProtocolSupported(const _bstr_t& protocolId);

    // IChannelConfiguration
    HRESULT SetParameterXML(BSTR document) override;
    HRESULT GetParameterXML(BSTR* document) override;
    HRESULT IsChannelProtected(VARIANT_BOOL* isProtected) override;
    HRESULT GetChannelProperties(long* properties) override;
    HRESULT GetChannelId(BSTR* id) override;
    HRESULT SetChannelId(BSTR id) override;
    HRESULT GetChannelTag(BSTR* tag) override;
    HRESULT SetChannelTag(BSTR tag) override;
    HRESULT GetSupportedProtocolsXML(BSTR* document) override;
    HRESULT AddSupportedProtocol(BSTR busCategoryId, BSTR busCategoryName) override;
    HRESULT Reserved1(BSTR, BSTR, BSTR, BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT Reserved2(BSTR, BSTR) override { return E_NOTIMPL; }

    // IFdtChannel
    HRESULT GetChannelPath(BSTR* path) override;
    HRESULT GetChannelParameters(BSTR parameterPath, BSTR protocolId, BSTR* document) override;
    HRESULT SetChannelParameters(BSTR parameterPath, BSTR protocolId, BSTR document, VARIANT_BOOL* result) override;

    // IFdtCommunication
    HRESULT Abort(BSTR abortRequest) override;
    HRESULT ConnectRequest(IFdtCommunicationEvents* events, BSTR invokeId, BSTR protocolId, BSTR request,
                           VARIANT_BOOL* result) override;
    HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override;
    HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override;
    HRESULT GetSupportedProtocols(BSTR* protocols) override;
    HRESULT SequenceBegin(BSTR sequence, VARIANT_BOOL* result) override;
    HRESULT SequenceStart(BSTR sequence, VARIANT_BOOL* result) override;
    HRESULT SequenceEnd(BSTR sequence, VARIANT_BOOL* result) override;

    // IFdtChannelSubTopology
    HRESULT ScanRequest(BSTR request, VARIANT_BOOL* result) override;
    HRESULT ValidateAddChild(BSTR childSystemTag, VARIANT_BOOL* result) override;
    HRESULT ValidateRemoveChild(BSTR childSystemTag, VARIANT_BOOL* result) override;
    HRESULT OnAddChild(BSTR childSystemTag) override;
    HRESULT OnRemoveChild(BSTR childSystemTag) override;

    // IFdtChannelSubTopology2
    HRESULT SetChildrenAddresses(BSTR deviceList, BSTR* result) override;

    // IFdtFunctionBlockData
    HRESULT IsFunctionBlockDataSupported(BSTR argument, VARIANT_BOOL* result) override;
    HRESULT GetFunctionBlockData(BSTR argument, BSTR* document) override;

    // IFdtChannelScan
    HRESULT ScanRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override;
    HRESULT CancelAction(BSTR invokeId, VARIANT_BOOL* result) override;

protected:
    ~CChannel();

private:
    // The values a channel parameter document holds, read before anything is stored.
    struct Properties {
        _bstr_t tag;
        bool processValue = false;
        _bstr_t protection;
        _bstr_t frameApplicationTag;
    };

    // The document of a text, with its tag checked for "/" (559); 526 when it does not load.
    msxml::XmlDocument ValidateChannelParameters(const _bstr_t& text, bool validate);
    // Reads the document's properties (raising for a protection value that is not a truth value),
    // then stores them; so a failure stores nothing.
    void SaveChannelProperties(const msxml::XmlDocument& document);
    void RefreshParameterDocument();
    // IsProtected without a log entry when nothing is stored for the channel's id yet.
    bool IsStoredAsProtected();
    void RestoreChannelProperties(const msxml::XmlDocument& document, bool tagOnly);
    static msxml::XmlDocument LoadParameterTemplate();
    _bstr_t MakePropertyKey(const char* name) const;

    static _bstr_t GetDocumentId(const msxml::XmlDocument& document);
    static _bstr_t GetDocumentTag(const msxml::XmlDocument& document);
    static _bstr_t GetDocumentProtection(const msxml::XmlDocument& document);
    static _bstr_t GetDocumentFrameApplicationTag(const msxml::XmlDocument& document);
    static void SetDocumentId(const msxml::XmlDocument& document, const _bstr_t& value);
    static void SetDocumentTag(const msxml::XmlDocument& document, const _bstr_t& value);
    static void SetDocumentProtection(const msxml::XmlDocument& document, const _bstr_t& value);
    static void SetDocumentFrameApplicationTag(const msxml::XmlDocument& document, const _bstr_t& value);

    // The DTM base, or 528 before Initialize.
    IDTMBaseAccess& Base(const char* method) const;
    // The DTM base's status, or 528 before Initialize.
    IDTMStatus& Status(const char* method) const;
    IRepository& Repository(const char* method) const;
    // The job handler, or 528 "Class is not initialized" with the method's location.
    IJobHandlerBase& JobHandler(const char* method) const;
    // The DTM's tag for log entries; empty without a DTM base or when it cannot be had.
    _bstr_t Component() const noexcept;
    // Refuses a change of a protected channel (577, the text as message).
    void RefuseWhenProtected(const char* method, const _bstr_t& text);
    // OnAddChild and OnRemoveChild: the state check, then the device is told.
    void NotifyChild(long conditionId, const char* method, BSTR childSystemTag, bool added);
    // The steps of a method with an out flag: E_POINTER without one, the flag false, then the state
    // check and the work under the logging guard; S_OK.
    template <class Work>
    HRESULT RunFlagMethod(long conditionId, const char* method, VARIANT_BOOL* result, Work&& work);
    // The requests handed to the job handler: RunFlagMethod with the job handler (528 without one).
    template <class Request>
    HRESULT HandOver(long conditionId, const char* method, VARIANT_BOOL* result, Request&& request);

    long properties = ChannelModeCommunication;
    _bstr_t channelId;
    IDTMBaseAccess* dtmBase = nullptr;
    IJobHandlerBase* jobHandler = nullptr;
    CChannelCallbackBase* channelCallback = nullptr;
    long jobHandlerArgument = 0;
    msxml::XmlDocument parameterDocument{nullptr};
    msxml::XmlDocument protocolsDocument{nullptr};
};
