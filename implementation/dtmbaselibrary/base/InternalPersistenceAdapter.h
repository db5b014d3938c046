#pragma once
// The implementation object's IInternalPersistenceAdapter: its status and device type, and a
// modified flag that is set at construction and by every change of the data-set state or the
// modified-in-device flag.
#include "implementation/dtmbaselibrary/base/IInternalPersistenceAdapter.h"

class IDTMStatus;

class CInternalPersistenceAdapter : public IInternalPersistenceAdapter {
public:
    void Bind(IDTMStatus* status, CDeviceType* deviceType);

    bool IsModified() override;
    void SetModified() override { modified = true; }
    void ResetModified() override;
    _bstr_t GetDeviceTypeXml() override;
    long GetDataSetState() override;
    bool GetIsModifiedInDevice() override;
    void SetIsModifiedInDevice(bool modified) override;
    void SetDataSetState(long state) override;
    void SetDeviceType(CDeviceType& deviceType) override;
    bool IsDeviceTypeEmpty() override;

private:
    IDTMStatus* status = nullptr;
    CDeviceType* deviceType = nullptr;
    bool modified = true;
};
