#pragma once
// One child DTM of the linked-DTM list: its system tag in the frame's topology, and the tag,
// device-type name and bus information that the child reports in its parameter document.
#include "platform/com/BstrT.h"

#include <memory>

class CBusInformation;
class IContainerServices;

class CLinkedDTM {
public:
    virtual ~CLinkedDTM() = default;
    // Keeps the three (the entry owns the bus information) and reads the child; false when the
    // child could not be read.
    virtual bool Initialize(const _bstr_t& systemTag, std::unique_ptr<CBusInformation> busInformation,
                            IContainerServices* containerServices) = 0;
    // Writes a bus-information text into the child and reads the entry again from the child.
    virtual void SetBusInformation(const _bstr_t& busInformation) = 0;
    // The entry's bus information as its XML text.
    virtual _bstr_t GetBusInformation() = 0;
    virtual _bstr_t GetTag() = 0;
    virtual _bstr_t GetName() = 0;
};
