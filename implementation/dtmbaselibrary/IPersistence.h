#pragma once
// An object that is stored as XML text, in the DTM data set or in a document, and knows whether it
// changed since it was last read or stored.
#include "platform/com/BstrT.h"

class IPersistence {
public:
    virtual ~IPersistence() = default;
    virtual void ReadFromXML(const _bstr_t& xmlText) = 0;
    virtual _bstr_t WriteToXML() = 0;
    virtual bool IsModified() = 0;
    virtual void ResetModified() = 0;
};
