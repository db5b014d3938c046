/*
 * Builds one string of namespace declarations from the fixed FDT binding table and applies it to
 * documents; it also holds the two process-wide managers.
 */
#include "implementation/dtmbaselibrary/FdtCommonNamespaceManager.h"

#include "implementation/dtmbaselibrary/NamespaceManager.h"
#include "implementation/dtmbaselibrary/NullNamespaceManager.h"
#include "implementation/dtmbaselibrary/XmlTexts.h"

CFdtCommonNamespaceManager::CFdtCommonNamespaceManager()
{
    for (const auto& binding : xmltexts::kFdtCommonNamespaces)
        namespaceList += CNamespaceManager::MakeDeclaration(_bstr_t(binding.prefix), _bstr_t(binding.namespaceUri));
}

void CFdtCommonNamespaceManager::Apply(msxml::XmlDocument& document) const
{
    CNamespaceManager::ApplyDeclarations(document, namespaceList);
}

const INamespaceManager& GetNullNamespaceManager()
{
    // Built on the first call, once even when threads race, so start-up order between source files
    // does not matter.
    static const CNullNamespaceManager manager;
    return manager;
}

const INamespaceManager& GetFdtCommonNamespaceManager()
{
    static const CFdtCommonNamespaceManager manager;
    return manager;
}
