#pragma once
// The device's hooks: what the DTM base asks of the device part of the DTM. The defaults are the
// framework's; the device overrides what it needs.
#include "platform/com/BstrT.h"
#include "platform/com/Guid.h"
#include "platform/com/Variant.h"

class CDeviceType;
class CDocumentation;
class CDTMInformationDocumentImpl;
class CDTMParameterDocument;
namespace msxml {
class XmlDocument;
}

class IDTMBaseCallback {
public:
    virtual ~IDTMBaseCallback() = default;
    // The language as a decimal Windows language id ("1033").
    virtual void LoadConfiguration(const _bstr_t& /*language*/) {}
    virtual bool AcceptDeviceType(CDeviceType& /*deviceType*/) { return false; }
    // The version text of the DTM (IDTMStatus::GetVersionInfo).
    virtual _bstr_t GetText3() { return _bstr_t(); }
    virtual void Callback_GetDTMInformation(CDTMInformationDocumentImpl& /*document*/) {}
    // A text that is not empty is the information document instead of the filled one.
    virtual _bstr_t GetText5() { return _bstr_t(); }
    virtual void GetClassId(GUID* classId)
    {
        if (classId != nullptr)
            *classId = GUID{};
    }
    // Sets the logger up; the first step of the DTM base's initialisation. Every device provides it;
    // the empty default serves test fakes.
    virtual void GetLoggerConfiguration() {}
    virtual void OnInitialize(CDeviceType& /*deviceType*/) {}
    // The logger name of every trace of the framework.
    virtual _bstr_t GetTag() { return _bstr_t("_tag_not_available"); }
    virtual bool Callback_PrepareCommunication() { return true; }
    // `willSignal`: true when the device sends the prepared-to-release-communication event itself.
    virtual bool ReleaseCommunication(bool& /*willSignal*/) { return true; }
    virtual bool Callback_ReleaseCommunication() { return true; }
    virtual bool Terminate() { return true; }
    virtual bool Callback_PrepareToDelete() { return true; }
    // `handled`: true when the device handled the function.
    virtual bool ExecuteFunction(long /*functionId*/, const _bstr_t& /*invokeId*/, _bstr_t& /*text*/, bool& handled)
    {
        handled = false;
        return false;
    }
    // Called at the end of every fill of the DTM's own parameter document.
    virtual void SetBusInformation(CDTMParameterDocument& /*document*/) {}
    virtual bool Callback_SetParameterDocument(CDTMParameterDocument& /*document*/) { return false; }
    virtual void Print(long /*functionId*/, long /*operationPhase*/, CDocumentation& /*documentation*/) {}
    // Import and export of the data set (codes 2 to 5).
    virtual void OnFrameworkEvent(long /*eventCode*/) {}
    // Before the functions document goes to the frame.
    virtual void UpdateFunctionStates(const msxml::XmlDocument& /*functions*/, long /*operationPhase*/) {}
    virtual void FillDTMInformation(const _bstr_t& /*key*/, VARIANT* /*value*/) {}
    virtual bool StoreItem(const _bstr_t& /*key*/, const VARIANT& /*value*/) { return true; }
    // A child DTM's parameters changed.
    virtual void OnChildChanged(const _bstr_t& /*childSystemTag*/) {}
    // Reserved hooks without a caller.
    virtual bool Callback_Reserved1(const VARIANT& /*value*/) { return true; }
    virtual bool Callback_Reserved2(const VARIANT& /*value*/) { return true; }
    virtual _bstr_t GetText26(const VARIANT& /*first*/, const VARIANT& /*second*/) { return _bstr_t(); }
};
