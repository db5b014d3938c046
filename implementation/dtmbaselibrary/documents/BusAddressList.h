#pragma once
// The bus addresses of one entry of a DTM device list, as the texts the list holds.
#include "platform/com/BstrT.h"

#include <vector>

class CBusAddressList {
public:
    virtual ~CBusAddressList() = default;

    unsigned int GetCount() const { return static_cast<unsigned int>(addresses.size()); }
    // A copy of the text, or an empty text past the end.
    _bstr_t GetAt(unsigned int index) const { return index < addresses.size() ? addresses[index] : _bstr_t(); }
    void Add(const _bstr_t& address) { addresses.push_back(address); }
    void Clear() { addresses.clear(); }

private:
    std::vector<_bstr_t> addresses;
};
