#pragma once
// A text stored in the DTM data set, with a modified flag; the device keeps its tag in one. A new
// object counts as modified.
#include "implementation/dtmbaselibrary/IPersistence.h"

class CStringObject : public IPersistence {
public:
    void ReadFromXML(const _bstr_t& xmlText) override
    {
        value = xmlText;
        modified = false;
    }
    _bstr_t WriteToXML() override { return value; }
    bool IsModified() override { return modified; }
    void ResetModified() override { modified = false; }

    // Marks the object modified only when the text really changes (exact, case-sensitive; a null
    // text equals an empty one).
    void SetValue(const _bstr_t& text)
    {
        if (text == value)
            return;
        value = text;
        modified = true;
    }
    const _bstr_t& GetValue() const { return value; }

private:
    _bstr_t value;
    bool modified = true;
};
