// Device bodies that are not built yet: each answers E_NOTIMPL (or does nothing) until its own file
// replaces it.
#include "implementation/dtm/core/DTMCoreImpl.h"

// ---- Functions, help and print
bool CDTMCoreImpl::ExecuteFunction(long, const _bstr_t&, _bstr_t&, bool& handled)
{
    handled = false;
    return false;
}
void CDTMCoreImpl::Print(long, long, CDocumentation&) {}
void CDTMCoreImpl::UpdateFunctionStates(const msxml::XmlDocument&, long) {}
void CDTMCoreImpl::RegisterFunctions() {}
HRESULT CDTMCoreImpl::_OpenOnlineHelp(BSTR)
{
    return E_NOTIMPL;
}
