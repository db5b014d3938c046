#pragma once
// A text kept in the DTM data set as a persistence object of its own (the framework's string
// object): its modified flag is set whenever SetValue changes the text.
#include "implementation/dtm/device/DeviceServices.h"

class CPersistentText : public IDevicePersistence {
public:
    const _bstr_t& GetValue() const { return value; }
    void SetValue(const _bstr_t& text)
    {
        if (text != value) {
            value = text;
            modified = true;
        }
    }
    bool IsEmpty() const { return value.length() == 0; }

    void ReadFromXML(const _bstr_t& text) override { value = text; }
    _bstr_t WriteToXML() override { return value; }
    bool IsModified() override { return modified; }
    void ResetModified() override { modified = false; }

private:
    _bstr_t value;
    bool modified = false;
};
