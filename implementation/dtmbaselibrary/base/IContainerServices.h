#pragma once
// What the DTM asks of its frame application (the container): open and close user-interface
// controls, lock and unlock the data set, child DTMs by system tag, their protocols, the topology
// below a channel, and a user dialog. Every operation checks the frame callback against the state
// machine first. A frame's VARIANT_BOOL answer counts as yes only when it is VARIANT_TRUE, except
// DeleteChild's, where anything but VARIANT_FALSE is yes.
#include "platform/com/BstrT.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/IFdtContainer.h"

#include <vector>

class IContainerServices {
public:
    virtual ~IContainerServices() = default;
    // The logging operations answer false (or leave the list) after a logged failure.
    virtual bool OpenActiveXRequest(const _bstr_t& functionCall) = 0;
    // Asynchronous: carried to the DTM's apartment thread through its hidden window.
    virtual bool CloseActiveXRequest(const _bstr_t& invokeId, bool asynchronous) = 0;
    virtual bool LockDataSet() = 0;
    virtual bool UnlockDataSet() = 0;
    // Null when the frame does not hand the child out; every failure is dropped.
    virtual com::ComPtr<IUnknown> GetDTMForSystemTag(const _bstr_t& systemTag) = 0;
    virtual bool ReleaseDTMForSystemTag(const _bstr_t& systemTag) = 0;
    virtual bool IsProtocolRequired(const _bstr_t& childSystemTag, const _bstr_t& protocolId) = 0;
    // Appends the system tags of the frame's answer.
    virtual void GetLinkedDTMs(const _bstr_t& first, const _bstr_t& second, std::vector<_bstr_t>& systemTags) = 0;
    // The user's answer; empty after a failure.
    virtual _bstr_t UserDialog(const _bstr_t& userMessage) = 0;
    // Null while no frame is registered.
    virtual com::ComPtr<IFdtContainer> GetFdtContainer() = 0;
    // The translating operations raise CBaseException (540, 582, 583, 525).
    virtual void GetChildren(const _bstr_t& channelName, std::vector<_bstr_t>& systemTags) = 0;
    virtual void DeleteChild(const _bstr_t& channelName, const _bstr_t& childSystemTag) = 0;
    // The new child's system tag.
    virtual _bstr_t CreateChild(const _bstr_t& channelName, const _bstr_t& description) = 0;
};
