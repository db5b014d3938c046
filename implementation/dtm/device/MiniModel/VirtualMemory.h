#pragma once
// The value store of one parameter set: the committed bytes and, while an edit is open, a working
// copy of them; and the registry of the set's parameters by id, which owns them. Each parameter's
// value wrapper appends its bytes to the committed buffer when it is constructed, so the values lie in
// construction order; the set's stored form depends on that order. No locks: the owner serialises
// every access.
#include "implementation/dtmbaselibrary/BinaryData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CParameterBase;

class CVirtualMemory {
public:
    using ParameterMap = std::map<std::uint32_t, std::unique_ptr<CParameterBase>>;

    // A given buffer becomes the committed buffer and stays the caller's; without one the memory
    // makes an empty buffer of its own (least significant byte first).
    explicit CVirtualMemory(CBinaryData* committed = nullptr);
    CVirtualMemory(const CVirtualMemory&) = delete;
    CVirtualMemory& operator=(const CVirtualMemory&) = delete;
    // Deletes the parameters in ascending id order, then the buffers.
    virtual ~CVirtualMemory();

    // Takes over the parameter under its id and answers it. An id registered before is refused
    // (logic_error); the parameter offered is then deleted.
    virtual CParameterBase* AddParameter(std::unique_ptr<CParameterBase> parameter, std::uint32_t id);
    // The working bytes when fromWorking and an edit is open, else the committed bytes.
    virtual void GetData(CBinaryData& out, bool fromWorking) const;
    // Replaces the working bytes while an edit is open, else the committed bytes.
    virtual void SetData(const CBinaryData& bytes);
    // True while an edit is open and its bytes differ from the committed ones.
    virtual bool HasChanges() const;
    // Makes the working bytes the committed ones; true when they differed. The edit stays open.
    virtual bool Commit();
    virtual void ClearModified() { modified = false; }
    virtual bool IsModified() const { return modified; }

    CBinaryData& GetBuffer(bool fromWorking);
    const CBinaryData& GetBuffer(bool fromWorking) const;
    bool IsEditOpen() const { return working != nullptr; }
    // Opens an edit, or restarts it, from the committed bytes.
    void BeginEdit();
    // Restarts an open edit (true); false without an open edit.
    bool DiscardChanges();
    // Deletes every parameter and empties the buffers: the memory is as constructed (a set whose
    // construction failed part-way is undone this way). The modified flag stays.
    void RemoveAllParameters();

    bool Contains(std::uint32_t id) const { return parameters.count(id) != 0; }
    // invalid_argument "Parameter is unknown" for an id nothing is registered under.
    CParameterBase* GetParameter(std::uint32_t id) const;
    // Null for an unknown id.
    CParameterBase* FindParameter(std::uint32_t id) const;
    // Ascending ids of the parameters whose working value differs from the committed one.
    std::vector<std::uint32_t> GetChangedParameterIds() const;
    const ParameterMap& GetParameters() const { return parameters; }
    std::uint32_t GetRegistrationCount() const { return registrations; }

private:
    ParameterMap parameters;
    std::uint32_t registrations = 0;
    std::unique_ptr<CBinaryData> ownedCommitted;
    CBinaryData* committed = nullptr;
    std::unique_ptr<CBinaryData> working;
    bool modified = false;
};
