#pragma once
// The DTM base's own state as the data-set manager stores it: the device type, the data-set state
// and the modified-in-device flag, and whether any of them changed since the data set was written.
#include "platform/com/BstrT.h"

class CDeviceType;

class IInternalPersistenceAdapter {
public:
    virtual ~IInternalPersistenceAdapter() = default;
    virtual bool IsModified() = 0;
    virtual void SetModified() = 0;
    virtual void ResetModified() = 0;
    virtual _bstr_t GetDeviceTypeXml() = 0;
    virtual long GetDataSetState() = 0;
    virtual bool GetIsModifiedInDevice() = 0;
    virtual void SetIsModifiedInDevice(bool modified) = 0;
    virtual void SetDataSetState(long state) = 0;
    virtual void SetDeviceType(CDeviceType& deviceType) = 0;
    virtual bool IsDeviceTypeEmpty() = 0;
};
