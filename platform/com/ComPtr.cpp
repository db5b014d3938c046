/*
 * Compares two objects by the IUnknown pointer each one answers; null equals only null.
 */
#include "platform/com/ComPtr.h"

namespace com {

bool isSameObject(IUnknown* a, IUnknown* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    ComPtr<IUnknown> identityA, identityB;
    a->QueryInterface(IID_IUnknown, identityA.putVoid());
    b->QueryInterface(IID_IUnknown, identityB.putVoid());
    return identityA.get() == identityB.get();
}

} // namespace com
