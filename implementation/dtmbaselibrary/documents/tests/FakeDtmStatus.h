#pragma once
// An owner for document objects that only says which FDT version the frame application speaks.
#include "implementation/dtmbaselibrary/IDTMStatus.h"

namespace doctest {

class FakeDtmStatus : public IDTMStatus {
public:
    explicit FakeDtmStatus(bool fdt121) : fdt121(fdt121) {}
    void SetState(LONG, bool, LONG) override {}
    LONG GetState() override { return 0; }
    LONG GetDataSetState() override { return 0; }
    void VerifyCondition(LONG) override {}
    _bstr_t GetTag() override { return _bstr_t("tag"); }
    _bstr_t GetSystemTag() override { return _bstr_t(); }
    bool IsFdt121() override { return fdt121; }
    bool GetIsModifiedInDevice() override { return false; }

    bool fdt121;
};

} // namespace doctest
