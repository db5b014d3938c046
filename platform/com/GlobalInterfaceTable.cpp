#include "platform/com/GlobalInterfaceTable.h"

#include "platform/com/ComObject.h"
#include "platform/com/Marshal.h"

#include <mutex>
#include <unordered_map>

namespace {

class GlobalInterfaceTable : public IGlobalInterfaceTable {
public:
    using Interfaces = com::InterfaceMap<IGlobalInterfaceTable, com::As<IAgileObject, IGlobalInterfaceTable>>;

    HRESULT RegisterInterfaceInGlobal(IUnknown* object, REFIID iid, DWORD* cookie) override
    {
        if (cookie == nullptr)
            return E_INVALIDARG;
        *cookie = 0;
        if (object == nullptr)
            return E_INVALIDARG;
        // The entry holds the interface marshalled from the registering thread's apartment.
        com::Marshalled held;
        const HRESULT hr = com::marshalInterface(iid, object, held);
        if (FAILED(hr))
            return hr;
        std::lock_guard lock(lock_);
        do {
            ++next_;
        } while (next_ == 0 || entries_.count(next_) != 0);
        entries_.emplace(next_, std::move(held));
        *cookie = next_;
        return S_OK;
    }

    HRESULT RevokeInterfaceFromGlobal(DWORD cookie) override
    {
        com::Marshalled released;
        {
            std::lock_guard lock(lock_);
            const auto it = entries_.find(cookie);
            if (it == entries_.end())
                return E_INVALIDARG;
            released = std::move(it->second);
            entries_.erase(it);
        }
        // Released outside the lock (on the object's own thread): its destructor may use the table.
        return S_OK;
    }

    HRESULT GetInterfaceFromGlobal(DWORD cookie, REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_INVALIDARG;
        *object = nullptr;
        com::Marshalled held;
        {
            std::lock_guard lock(lock_);
            const auto it = entries_.find(cookie);
            if (it == entries_.end())
                return E_INVALIDARG;
            held = it->second;
        }
        return com::unmarshalInterface(held, iid, object);
    }

protected:
    ~GlobalInterfaceTable() = default;

private:
    std::mutex lock_;
    DWORD next_ = 0x100;
    std::unordered_map<DWORD, com::Marshalled> entries_;
};

} // namespace

namespace com {

HRESULT getGlobalInterfaceTable(REFIID iid, void** object)
{
    // One table for the whole process, alive until the process ends. Its entries are released
    // only by revocation: objects must not outlive their server library in a table destroyed at exit.
    static IGlobalInterfaceTable* const table = [] {
        IGlobalInterfaceTable* created = nullptr;
        createObject<GlobalInterfaceTable>(IID_IGlobalInterfaceTable, reinterpret_cast<void**>(&created));
        return created;
    }();
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    return table == nullptr ? E_OUTOFMEMORY : table->QueryInterface(iid, object);
}

} // namespace com

HRESULT OleRun(IUnknown* object)
{
    return object == nullptr ? E_INVALIDARG : S_OK;
}
