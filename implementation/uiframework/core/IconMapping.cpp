/*
 * Looks keys up in either direction without inserting missing ones; a stored 0 reads the same as
 * absent.
 */
#include "implementation/uiframework/core/IconMapping.h"

namespace uiframework {

int CIconMapping::Find(int a) const
{
    const auto it = forward_.find(a);
    return it != forward_.end() ? it->second : 0;
}

int CIconMapping::FindReverse(int b) const
{
    const auto it = backward_.find(b);
    return it != backward_.end() ? it->second : 0;
}

} // namespace uiframework
