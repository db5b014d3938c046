/*
 * Lookups and additions share one map behind one mutex. The mutex covers the map alone: a
 * prototype that was handed out is used after the lock is released.
 */
#include "implementation/dtmbaselibrary/base/UserDefinedBusInfos.h"

#include "implementation/dtmbaselibrary/documents/BusInformation.h"

CUserDefinedBusInfos& CUserDefinedBusInfos::Instance()
{
    static CUserDefinedBusInfos registry;
    return registry;
}

// Defined here because destroying the map's unique_ptr values needs the complete CBusInformation,
// which the header only declares.
CUserDefinedBusInfos::CUserDefinedBusInfos() = default;
CUserDefinedBusInfos::~CUserDefinedBusInfos() = default;

bool CUserDefinedBusInfos::Contains(const _bstr_t& busCategoryId) const
{
    std::lock_guard guard(lock);
    return prototypes.find(busCategoryId) != prototypes.end();
}

const CBusInformation* CUserDefinedBusInfos::FindBusInformation(const _bstr_t& busCategoryId) const
{
    std::lock_guard guard(lock);
    const auto found = prototypes.find(busCategoryId);
    return found == prototypes.end() ? nullptr : found->second.get();
}

bool CUserDefinedBusInfos::Add(const _bstr_t& busCategoryId, std::unique_ptr<CBusInformation> prototype)
{
    // With null refused, a null from FindBusInformation can only mean an unregistered category.
    if (!prototype)
        return false;
    std::lock_guard guard(lock);
    return prototypes.emplace(busCategoryId, std::move(prototype)).second;
}
