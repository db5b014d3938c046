/*
 * Answers the DTM base interface from public fields, so a test sets up the fields and hooks, runs
 * the document or channel code, and then reads the counters and recorded errors. Channels go
 * through AddChannel into a vector, which GetChannels copies into a new COM collection that hands
 * out counted references. The persistence manager and device type are returned by reference, so
 * the fake has to outlive whatever keeps them.
 */
#pragma once
// A DTM base for the parameter document and the channel: tag and system tag, states, a persistence
// manager with a settable dirty flag, a repository and counted data-set locks, a device type, channel
// objects answering IFdtChannel and IChannelConfiguration in a channel collection counted from 1,
// recorded error signals, and hooks for the condition check and the container's child DTMs.
#include "implementation/dtmbaselibrary/DTMBase.h"
#include "implementation/dtmbaselibrary/IChannelConfiguration.h"
#include "implementation/dtmbaselibrary/PersistenceManager.h"
#include "implementation/dtmbaselibrary/Repository.h"
#include "implementation/dtmbaselibrary/documents/DTMParameterDocument.h"
#include "implementation/dtmbaselibrary/documents/DeviceType.h"
#include "platform/com/ComObject.h"

#include <functional>
#include <string>
#include <vector>

namespace doctest {

// Just the path, the properties and the protocols are answered. The other methods return
// E_NOTIMPL, so code that comes to depend on one of them sees a failing HRESULT instead of made-up
// data. A request for IDispatch is served through IFdtChannel.
class FakeChannel : public IFdtChannel, public IChannelConfiguration {
public:
    using Interfaces = com::InterfaceMap<IFdtChannel, IChannelConfiguration, com::As<IDispatch, IFdtChannel>>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO
    FakeChannel(std::string path, long properties, std::string protocols)
        : path_(std::move(path)), properties_(properties), protocols_(std::move(protocols))
    {
    }

    HRESULT GetChannelPath(BSTR* path) override { return answer(path, path_); }
    HRESULT GetChannelParameters(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT SetChannelParameters(BSTR, BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }

    HRESULT SetParameterXML(BSTR) override { return E_NOTIMPL; }
    HRESULT GetParameterXML(BSTR*) override { return E_NOTIMPL; }
    HRESULT IsChannelProtected(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetChannelProperties(long* properties) override
    {
        *properties = properties_;
        return S_OK;
    }
    HRESULT GetChannelId(BSTR*) override { return E_NOTIMPL; }
    HRESULT SetChannelId(BSTR) override { return E_NOTIMPL; }
    HRESULT GetChannelTag(BSTR*) override { return E_NOTIMPL; }
    HRESULT SetChannelTag(BSTR) override { return E_NOTIMPL; }
    HRESULT GetSupportedProtocolsXML(BSTR* document) override { return answer(document, protocols_); }
    HRESULT AddSupportedProtocol(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT Reserved1(BSTR, BSTR, BSTR, BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT Reserved2(BSTR, BSTR) override { return E_NOTIMPL; }

protected:
    // Not public, so a channel can't live on the stack or be deleted directly; its reference count
    // ends it.
    ~FakeChannel() = default;

private:
    // Hands out a fresh BSTR that the caller has to free. The out pointer is written without a
    // check, so it must be valid.
    static HRESULT answer(BSTR* out, const std::string& text)
    {
        *out = _bstr_t(text.c_str()).copy();
        return S_OK;
    }

    std::string path_;
    long properties_;
    std::string protocols_;
};

class FakeChannelCollection : public IFdtChannelCollection {
public:
    using Interfaces = com::InterfaceMap<IFdtChannelCollection, com::As<IDispatch, IFdtChannelCollection>>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO
    explicit FakeChannelCollection(std::vector<com::ComPtr<IFdtChannel>> channels) : channels_(std::move(channels)) {}

    HRESULT GetCount(LONG* count) override
    {
        *count = static_cast<LONG>(channels_.size());
        return S_OK;
    }
    HRESULT Item(VARIANT index, IFdtChannel** channel) override
    {
        // Takes VT_I4 indexes from 1 to the size. With two channels, index 2 gives channels_[1],
        // while 0 and 3 give E_INVALIDARG and leave the out pointer untouched. The AddRef below
        // gives the caller a reference of its own, which it must release.
        if (index.vt != VT_I4 || index.lVal < 1 || index.lVal > static_cast<LONG>(channels_.size()))
            return E_INVALIDARG;
        *channel = channels_[index.lVal - 1].get();
        (*channel)->AddRef();
        return S_OK;
    }

protected:
    ~FakeChannelCollection() = default;

private:
    std::vector<com::ComPtr<IFdtChannel>> channels_;
};

class FakePersistenceManager : public CPersistenceManager {
public:
    bool IsDirty() override { return dirty; }
    IRepository& GetRepository() override { return repository; }
    bool LockDataSet() override
    {
        // A refused lock is not counted, so the caller must not give it back.
        if (!lockAnswer)
            return false;
        ++locks;
        return true;
    }
    // There is no floor at zero: one unlock too many leaves -1, so a test that expects 0 at the
    // end notices both a forgotten and a surplus unlock.
    void UnlockDataSet() override { --locks; }

    bool dirty = false;
    CRepository repository;
    bool lockAnswer = true;
    // Locks held (granted and not given back).
    int locks = 0;
};

class FakeDtmBase : public CDTMBase {
public:
    // The device type receives this object while it is still being constructed. Members declared
    // above deviceType, such as persistence, exist by then, but channels does not, so the order of
    // declaration matters.
    explicit FakeDtmBase(const char* deviceTypeText) : deviceType(_bstr_t(deviceTypeText), this) {}

    long GetState() override { return 0; }
    void SetState(long, bool, const _bstr_t&) override {}
    bool VerifyCondition(int conditionId) override
    {
        // The answer is true whenever the hook returns. A test refuses a condition by letting the
        // hook throw, which skips the return.
        if (onVerifyCondition)
            onVerifyCondition(conditionId);
        return true;
    }
    _bstr_t GetSystemTag() override { return _bstr_t(systemTag.c_str()); }
    bool IsFdt121() override { return fdt121; }
    long GetDataSetState() override { return dataSetState; }
    bool GetIsModifiedInDevice() override { return modifiedInDevice; }
    _bstr_t GetTag() override { return _bstr_t(tag.c_str()); }
    void SetBusInformation(CDTMParameterDocument& document) override
    {
        // Counted before the hook runs, so a call whose hook throws is still counted.
        ++busInformationCalls;
        if (onSetBusInformation)
            onSetBusInformation(document);
    }
    com::ComPtr<IFdtChannelCollection> GetChannels() override
    {
        // The collection gets a copy of the vector. A channel added afterwards shows up in the
        // next GetChannels call, not in a collection already handed out.
        return com::makeObject<FakeChannelCollection>(channels);
    }
    CPersistenceManager& GetPersistenceManager() override { return persistence; }
    CDeviceType& GetDeviceType() override { return deviceType; }
    void LockPublishUnlockSequence() override { ++published; }

    // IDTMNotification
    void SignalScanResponse(const _bstr_t&, const _bstr_t&) override {}
    void SignalError(const _bstr_t& errorText) override { errors.push_back(errorText.toUtf8()); }
    void SignalFunctionChanged() override {}
    void SignalOnlineStateChanged(bool) override {}
    void SignalProgress(const _bstr_t&, std::uint16_t, bool) override {}

    // IContainerServices
    com::ComPtr<IUnknown> GetDTMForSystemTag(const _bstr_t& tag) override
    {
        // Without a hook the answer is a null pointer, as if no DTM had that system tag.
        return onGetDtm ? onGetDtm(tag) : com::ComPtr<IUnknown>();
    }
    // Without a hook the release reports false.
    bool ReleaseDTMForSystemTag(const _bstr_t& tag) override { return onReleaseDtm && onReleaseDtm(tag); }

    void AddChannel(const std::string& path, long properties, const std::string& protocols)
    {
        // The second template argument makes the result an IFdtChannel pointer, the type that the
        // vector holds.
        channels.push_back(com::makeObject<FakeChannel, IFdtChannel>(path, properties, protocols));
    }

    std::string tag = "DTM_TAG";
    std::string systemTag = "SYS_1";
    bool fdt121 = false;
    long dataSetState = 1;
    bool modifiedInDevice = true;
    int busInformationCalls = 0;
    std::function<void(CDTMParameterDocument&)> onSetBusInformation;
    // Raises what the state machine would; nothing by default.
    std::function<void(long)> onVerifyCondition;
    std::function<com::ComPtr<IUnknown>(const _bstr_t&)> onGetDtm;
    std::function<bool(const _bstr_t&)> onReleaseDtm;
    int published = 0;
    std::vector<std::string> errors;
    FakePersistenceManager persistence;
    CDeviceType deviceType;
    std::vector<com::ComPtr<IFdtChannel>> channels;
};

} // namespace doctest
