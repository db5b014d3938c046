#pragma once
// What the DTM base asks of its device part: the DTM's tag, and the device's own elements of the
// DTM's parameter document. The defaults are the framework's.
#include "platform/com/BstrT.h"

class CDTMParameterDocument;

class IDTMBaseCallback {
public:
    virtual ~IDTMBaseCallback() = default;
    virtual _bstr_t GetTag() { return _bstr_t("_tag_not_available"); }
    // Called at the end of every fill of the DTM's own parameter document.
    virtual void SetBusInformation(CDTMParameterDocument& /*document*/) {}
};
