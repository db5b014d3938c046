#pragma once
// The FDT version extender of a DTM: the frame's FDT version, the tag filter for the documents the
// DTM hands to the frame, and whether a call back to the frame is allowed in the DTM's state.
#include "implementation/dtmbaselibrary/documents/XMLTagFilter.h"
#include "platform/com/BstrT.h"

#include <cstdint>

class IDTMStatus;

// The calls back to the frame the DTM checks against its state (IDTMStatus::VerifyOutgoingCondition),
// numbered from 0 in this order: the rows of the version extender's callback table.
namespace FrameCallback {
enum Id : int {
    GetXMLSchemaPath, LockDataSet, SaveRequest, UnlockDataSet, // 0 IFdtContainer
    OnApplicationClosed, OnDownloadFinished, OnErrorMessage, OnFunctionChanged, OnChannelFunctionChanged, // 4
    OnInvokedFunctionFinished, OnNavigation, OnOnlineStateChanged, OnParameterChanged, OnPreparedToRelease, // 9
    OnPreparedToReleaseCommunication, OnPrint, OnProgress, OnScanResponse, OnUploadFinished, // 14 IDtmEvents
    AuditTrailEvents, ActiveX, ActiveX2, BulkData, Dialog, Topology, // 19
    OnItemListResponse, OnDeviceItemListChanged, OnReadResponse, OnWriteResponse, InstanceDataAccessEvents, // 25
    Count
};
} // namespace FrameCallback

class CFdtVersionExtenderBase {
public:
    explicit CFdtVersionExtenderBase(IDTMStatus* owner) : owner(owner) {}
    virtual ~CFdtVersionExtenderBase() = default;
    CFdtVersionExtenderBase(const CFdtVersionExtenderBase&) = delete;
    CFdtVersionExtenderBase& operator=(const CFdtVersionExtenderBase&) = delete;

    // 0 FDT 1.2, 1 FDT 1.2.1 (the values FdtVersionToString knows).
    virtual std::uint32_t GetFdtVersion() { return 0; }
    // Borrowed; lives as long as the extender.
    virtual CXMLTagFilterBase* GetTagFilter() = 0;
    virtual bool IsCallbackAllowed(std::uint32_t /*callbackId*/) { return true; }
    // "? Unknown Condition ?" for an id outside 0..29.
    virtual _bstr_t GetCallbackName(std::uint32_t callbackId);

protected:
    IDTMStatus* owner;
};

class CFdtVersionExtender_1_2 : public CFdtVersionExtenderBase {
public:
    explicit CFdtVersionExtender_1_2(IDTMStatus* owner) : CFdtVersionExtenderBase(owner), filter_1_2(owner) {}
    CXMLTagFilterBase* GetTagFilter() override { return &filter_1_2; }

private:
    CXMLTagFilter_1_2 filter_1_2;
};

class CFdtVersionExtender_1_2_1 : public CFdtVersionExtender_1_2 {
public:
    explicit CFdtVersionExtender_1_2_1(IDTMStatus* owner) : CFdtVersionExtender_1_2(owner), filter_1_2_1(owner) {}
    std::uint32_t GetFdtVersion() override { return 1; }
    CXMLTagFilterBase* GetTagFilter() override { return &filter_1_2_1; }
    // By the DTM's current state; false for an id or a state outside the table.
    bool IsCallbackAllowed(std::uint32_t callbackId) override;

private:
    CXMLTagFilter_1_2_1 filter_1_2_1;
};

// What every parameter, information and functions document goes through before it leaves the DTM:
// validated as it is; only when that fails, the extender's tag filter rewrites it with `filter` (the
// operation of the document's kind, &CXMLTagFilterBase::FilterParameterDocument ...) and it is
// validated again with `location` as context, whose failure (526) is raised. A document that
// validates is left untouched.
void AdaptToFrameVersion(CFdtVersionExtenderBase& extender, void (CXMLTagFilterBase::*filter)(_bstr_t&),
                         _bstr_t& text, const _bstr_t& location);
