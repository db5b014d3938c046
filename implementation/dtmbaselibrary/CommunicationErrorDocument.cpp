/*
 * Builds the error answer by adding elements and attributes in document order. Attributes go to
 * the element added last, so the fdt prefix has to be declared before the child element is added.
 */
#include "implementation/dtmbaselibrary/CommunicationErrorDocument.h"

#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"
#include "implementation/dtmbaselibrary/XmlBuilder.h"
#include "implementation/dtmbaselibrary/XmlTexts.h"

_bstr_t BuildCommunicationErrorDocument(LONG communicationError, const _bstr_t& tag, const _bstr_t& errorCode,
                                        const _bstr_t& descriptor, const _bstr_t& rootNamespace)
{
    const _bstr_t fdtNamespace(xmltexts::kFdtDataTypesNamespace);
    CXmlBuilder builder;
    if (rootNamespace.length() != 0)
        builder.AddElementNS(_bstr_t("FDT"), rootNamespace);
    else
        builder.AddElement(_bstr_t("FDT"));
    builder.SetAttribute(_bstr_t("xmlns:fdt"), _variant_t(fdtNamespace));
    builder.AddElementNS(_bstr_t("fdt:CommunicationError"), fdtNamespace);
    builder.SetAttribute(_bstr_t("communicationError"), _variant_t(CommunicationErrorToString(communicationError)));
    // Written even when empty, unlike the two optional attributes below, which are left out.
    builder.SetAttribute(_bstr_t("tag"), _variant_t(tag));
    if (errorCode.length() != 0)
        builder.SetAttribute(_bstr_t("errorCode"), _variant_t(errorCode));
    if (descriptor.length() != 0)
        builder.SetAttribute(_bstr_t("descriptor"), _variant_t(descriptor));
    // With the three empty texts that AnswerWithCommunicationError passes, the child carries only
    // communicationError and tag.
    return builder.GetXML();
}
