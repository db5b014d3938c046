/*
 * Holds one pointer to COM's global interface table and passes registration, lookup and revocation
 * on to it. Each call works on its own counted reference from table(), so the lock covers only the
 * pointer and its creation, not the calls into the table. A cookie from RegisterInterface serves
 * GetInterface until it is revoked.
 */
#include "implementation/dtmbaselibrary/GIT.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"

namespace {

com::ComPtr<IGlobalInterfaceTable> createTable()
{
    com::ComPtr<IUnknown> object;
    // COM must be initialised on the calling thread; any failure here yields an empty pointer, not
    // an exception.
    if (FAILED(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_ALL, IID_IUnknown, object.putVoid())))
        return {};
    if (FAILED(OleRun(object.get())))
        return {};
    com::ComPtr<IGlobalInterfaceTable> table;
    if (FAILED(object->QueryInterface(IID_IGlobalInterfaceTable, table.putVoid())))
        return {};
    return table;
}

} // namespace

CGIT::CGIT() : table_(createTable()) {}

com::ComPtr<IGlobalInterfaceTable> CGIT::table(bool create)
{
    std::lock_guard guard(lock_);
    // A failed creation leaves the pointer null, so the next call with `create` set tries again.
    if (!table_ && create)
        table_ = createTable();
    return table_;
}

DWORD CGIT::RegisterInterface(IUnknown* object, REFIID iid)
{
    auto git = table(true);
    if (!git)
        _com_issue_error(E_POINTER);
    DWORD cookie = 0;
    if (FAILED(git->RegisterInterfaceInGlobal(object, iid, &cookie)))
        throw CBaseException(DTM_LOCATION("CGIT::RegisterInterface"), FrameworkError::GlobalInterfaceTableRegistration,
                             _bstr_t());
    ++count_;
    return cookie;
}

void* CGIT::GetInterface(DWORD cookie, REFIID iid)
{
    if (cookie == 0)
        return nullptr;
    auto git = table(true);
    if (!git)
        _com_issue_error(E_POINTER);
    void* object = nullptr;
    if (FAILED(git->GetInterfaceFromGlobal(cookie, iid, &object)))
        return nullptr;
    return object;
}

void CGIT::RevokeInterface(DWORD cookie)
{
    if (cookie == 0)
        return;
    // Revoking never creates a table just to remove something from it.
    auto git = table(false);
    if (!git)
        return;
    // A refused cookie, such as one already revoked, leaves the count unchanged.
    if (SUCCEEDED(git->RevokeInterfaceFromGlobal(cookie)))
        --count_;
}

CGIT& CGIT::Instance()
{
    static CGIT instance;
    return instance;
}

CGIT& GetGIT()
{
    return CGIT::Instance();
}
