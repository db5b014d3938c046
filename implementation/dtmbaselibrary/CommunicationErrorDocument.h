#pragma once
// The FDT CommunicationError answer that communication jobs send when they fail.
#include "platform/com/BstrT.h"
#include "platform/com/WinTypes.h"

// The communication error value of an answer built from an unexpected failure ("unknownError").
inline constexpr LONG CommunicationErrorUnknown = 10;

// <FDT xmlns:fdt="x-schema:FDTDataTypesSchema.xml"><fdt:CommunicationError communicationError="..."
// tag="..." [errorCode="..."] [descriptor="..."]/></FDT>, built with CXmlBuilder; the root
// lies in `rootNamespace` when that is not empty. The communication error text is empty for a value
// the FDT enumeration does not know.
_bstr_t BuildCommunicationErrorDocument(LONG communicationError, const _bstr_t& tag, const _bstr_t& errorCode,
                                        const _bstr_t& descriptor, const _bstr_t& rootNamespace);
