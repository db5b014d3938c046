#pragma once
// The PROFIBUS master-slave bus address of a DTM: MasterSlaveBus with busAddress (a station address
// from 0 to 255, kept as its decimal text) and busMasterConfigurationPart (opaque, carried through).
#include "implementation/dtmbaselibrary/documents/BusInformation.h"
#include "platform/com/WinTypes.h"

class CMasterSlaveBusInfo : public CBusInformation {
public:
    CMasterSlaveBusInfo() = default;

    void Parse(const _bstr_t& xmlText) override;
    _bstr_t WriteNode() override;
    // Same station address (as numbers) and configuration part; the access attributes do not count.
    bool Equals(const CBusInformation& other) const override;
    std::unique_ptr<CBusInformation> Clone() const override;
    msxml::XmlNode GetNode() override;

    // The station address; a text that is not a number from 0 to 255 raises (550 for conversions).
    BYTE GetBusAddress() const;
    // Each marks the object modified when the stored text changes.
    void SetBusAddress(BYTE address);
    void SetBusMasterConfigurationPart(const _bstr_t& part);

    void Clear();

private:
    _bstr_t busAddress;
    _bstr_t busMasterConfigurationPart;
    _bstr_t readAccess;
    _bstr_t writeAccess;
};
