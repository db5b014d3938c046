#pragma once
// The services of the DTM framework that the bus-parameter set and the topology call, each reduced to
// the operations they use, with the names the framework gives them. The device core maps them onto
// the framework's objects (container services with CUserDialog and CDTMProxy, the UI manager, the
// documentation, the persistence manager's IPersistence); the tests stand fakes in their place.
#include "platform/com/BstrT.h"

#include <cstdint>
#include <memory>
#include <vector>

// An object whose state the persistence manager keeps as a text in the DTM data set.
class IDevicePersistence {
public:
    virtual ~IDevicePersistence() = default;
    virtual void ReadFromXML(const _bstr_t& text) = 0;
    virtual _bstr_t WriteToXML() = 0;
    virtual bool IsModified() = 0;
    virtual void ResetModified() = 0;
};

// The UI manager's numbered notifications to one open user-interface control.
class IUserControlNotifier {
public:
    virtual ~IUserControlNotifier() = default;
    virtual void NotifyUserControl(const _bstr_t& progId, std::uint32_t notificationId, const _bstr_t& text) = 0;
};

// The part of the DTM documentation that the device adds variables to.
class IDeviceDocumentation {
public:
    virtual ~IDeviceDocumentation() = default;
    virtual void PushVariableList(const _bstr_t& name) = 0;
    virtual void AddDocumentVariable(const _bstr_t& name, const _bstr_t& value) = 0;
    virtual void AddRange(const _bstr_t& minimum, const _bstr_t& maximum) = 0;
    virtual void PopVariableList() = 0;
};

// A child DTM below the channel, reached by its system tag (the framework's CDTMProxy): its FDT
// parameter document read and written whole.
class IChildDtmProxy {
public:
    virtual ~IChildDtmProxy() = default;
    virtual _bstr_t GetSystemTag() const = 0;
    // The child's parameter document (IDtmParameter, path "FDT"); raises when the child cannot be
    // loaded or answers no document.
    virtual _bstr_t GetParameterDocument() = 0;
    // Writes the document to the child; raises when the child refuses it.
    virtual void SetParameterDocument(const _bstr_t& document) = 0;
};

// The DTM's container services as the device part uses them.
class IDeviceContainer {
public:
    virtual ~IDeviceContainer() = default;
    // A user message through the frame (CUserDialog::ShowDialog): message type 0 is an exclamation.
    virtual void ShowDialog(long messageType, const _bstr_t& title, const _bstr_t& text) = 0;
    // The system tags of the child DTMs below the channel, in the frame's order.
    virtual void GetChildren(const _bstr_t& channelId, std::vector<_bstr_t>& systemTags) = 0;
    // A proxy of the child with that system tag (the framework's CDTMProxy (container, tag)).
    virtual std::unique_ptr<IChildDtmProxy> CreateProxy(const _bstr_t& systemTag) = 0;
};

// The persistence manager: the objects whose texts the DTM data set holds, in registration order.
class IPersistenceRegistry {
public:
    virtual ~IPersistenceRegistry() = default;
    virtual void AddPersistence(IDevicePersistence& object) = 0;
};

// The DTM base's publication of its data set (lock, publish, unlock).
class IDataSetPublisher {
public:
    virtual ~IDataSetPublisher() = default;
    virtual void LockPublishUnlockSequence() = 0;
};
