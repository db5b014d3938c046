#pragma once
// The HART slave address of a DTM: SlaveAddress with slaveAddress (a decimal number, kept as read).
// Read and written only as XML.
#include "implementation/dtmbaselibrary/documents/BusInformation.h"

class CSlaveAddressInfo : public CBusInformation {
public:
    CSlaveAddressInfo() = default;

    void Parse(const _bstr_t& xmlText) override;
    _bstr_t WriteNode() override;
    // Same slave address text.
    bool Equals(const CBusInformation& other) const override;
    std::unique_ptr<CBusInformation> Clone() const override;
    msxml::XmlNode GetNode() override;

    void Clear();

private:
    _bstr_t slaveAddress;
    _bstr_t readAccess;
    _bstr_t writeAccess;
};
