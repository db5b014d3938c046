#include "implementation/dtm/core/DeviceInterfaceGuard.h"

#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/base/DTMBase.h"
#include "implementation/dtmbaselibrary/base/PersistenceManager.h"
#include "implementation/dtmbaselibrary/documents/UserInfo.h"

namespace deviceinterface {

namespace {
// CUserInfo's levels: 0 observer, 1 operator, 2 maintenance, 3 planning engineer.
constexpr LONG ObserverLevel = 0;
} // namespace

bool MayChange(CDTMBase& dtm, const CallSite& site)
{
    bool allowed = false;
    GuardLogging(dtm.GetTag(), site, [&] {
        // A lock kept only until the frame saves (a pending unlock) belongs to no caller.
        CPersistenceManager& persistence = dtm.GetPersistenceManager();
        allowed = dtm.GetUserInfo().GetUserLevel() > ObserverLevel && persistence.GetLockCount() >= 1 &&
                  !persistence.IsUnlockPending();
    });
    if (!allowed)
        GetLogger().Log(LOG_LEVEL_ERROR, dtm.GetTag(), FormatLocation(site), _bstr_t(ChangeRefused), _bstr_t());
    return allowed;
}

} // namespace deviceinterface
