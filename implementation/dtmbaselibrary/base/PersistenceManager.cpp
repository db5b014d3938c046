#include "implementation/dtmbaselibrary/base/PersistenceManager.h"

#include "implementation/dtmbaselibrary/IDTMNotification.h"
#include "implementation/dtmbaselibrary/IPersistence.h"
#include "implementation/dtmbaselibrary/base/IContainerServices.h"
#include "implementation/dtmbaselibrary/base/IInternalPersistenceAdapter.h"

void CPersistenceManager::Initialize(IDTMStatus*, IDTMNotification* owner, IContainerServices* frame,
                                     IDTMBaseCallback*, IInternalPersistenceAdapter* ownState)
{
    notification = owner;
    container = frame;
    adapter = ownState;
}

void CPersistenceManager::AddPersistence(IPersistence* object)
{
    if (object != nullptr)
        objects.push_back(object);
}

void CPersistenceManager::Publish(bool requestSave, bool force)
{
    bool changed = force || (adapter != nullptr && adapter->IsModified());
    for (IPersistence* object : objects)
        changed = changed || object->IsModified();
    if (changed) {
        _bstr_t serialised =
            adapter != nullptr && !adapter->IsDeviceTypeEmpty() ? adapter->GetDeviceTypeXml() : _bstr_t();
        for (IPersistence* object : objects)
            serialised += object->WriteToXML();
        cache = serialised;
        if (adapter != nullptr)
            adapter->ResetModified();
        for (IPersistence* object : objects)
            object->ResetModified();
        dirty = true;
    }
    if (requestSave && dirty && notification != nullptr)
        notification->SignalSaveRequest();
}

bool CPersistenceManager::LockDataSet()
{
    if (lockCount == 0 && container != nullptr && !container->LockDataSet())
        return false;
    ++lockCount;
    return true;
}

void CPersistenceManager::UnlockDataSet()
{
    if (lockCount == 0)
        return;
    if (--lockCount == 0 && container != nullptr)
        container->UnlockDataSet();
}
