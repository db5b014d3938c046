#pragma once
// The process-wide registry of bus-information prototypes for bus categories the framework has no
// reader of its own for, keyed by the category id text (exact comparison). The framework itself
// registers none. A prototype stays registered for the life of the library, so a pointer that
// FindBusInformation answers stays valid.
#include "platform/com/BstrT.h"

#include <map>
#include <memory>
#include <mutex>

class CBusInformation;

class CUserDefinedBusInfos {
public:
    static CUserDefinedBusInfos& Instance();

    CUserDefinedBusInfos();
    ~CUserDefinedBusInfos();
    CUserDefinedBusInfos(const CUserDefinedBusInfos&) = delete;
    CUserDefinedBusInfos& operator=(const CUserDefinedBusInfos&) = delete;

    bool Contains(const _bstr_t& busCategoryId) const;
    // The registered prototype, or null.
    const CBusInformation* FindBusInformation(const _bstr_t& busCategoryId) const;
    // Registers the prototype; false (and the prototype dropped) when the category has one already.
    bool Add(const _bstr_t& busCategoryId, std::unique_ptr<CBusInformation> prototype);

private:
    mutable std::mutex lock;
    std::map<_bstr_t, std::unique_ptr<CBusInformation>> prototypes;
};
