#pragma once
// One entry (a Device element) of a DTM device list: the child DTM's system tag and bus addresses.
#include "platform/com/BstrT.h"
#include "platform/msxml/XmlNode.h"

class CBusAddressList;

class CDtmDevice {
public:
    explicit CDtmDevice(const msxml::XmlNode& node) : node(node) {}
    virtual ~CDtmDevice() = default;

    // The fdt:systemTag attribute, empty when missing; 528 without a node.
    _bstr_t GetSystemTag() const;
    // Appends the fdt:busAddress of every BusAddress below the entry, in document order (empty
    // texts for missing attributes); the list is not emptied first. 528 without a node.
    void GetBusAddressList(CBusAddressList& list) const;

private:
    msxml::XmlNode node;
};
