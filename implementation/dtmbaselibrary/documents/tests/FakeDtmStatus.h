#pragma once
// An owner for document objects that only says which FDT version the frame application speaks.
#include "implementation/dtmbaselibrary/IDTMStatus.h"

namespace doctest {

class FakeDtmStatus : public IDTMStatus {
public:
    explicit FakeDtmStatus(bool fdt121) : fdt121(fdt121) {}
    long GetState() override { return 0; }
    void SetState(long, bool, const _bstr_t&) override {}
    bool VerifyCondition(int) override { return true; }
    bool IsFdt121() override { return fdt121; }

    bool fdt121;
};

} // namespace doctest
