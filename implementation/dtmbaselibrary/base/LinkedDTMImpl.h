#pragma once
// A linked child DTM. It holds no reference to the child between calls: every read or write
// obtains the child from the frame through a child-DTM proxy and gives it back at the end.
#include "implementation/dtmbaselibrary/base/LinkedDTM.h"

class CLinkedDTMImpl : public CLinkedDTM {
public:
    CLinkedDTMImpl();
    ~CLinkedDTMImpl() override;
    CLinkedDTMImpl(const CLinkedDTMImpl&) = delete;
    CLinkedDTMImpl& operator=(const CLinkedDTMImpl&) = delete;

    bool Initialize(const _bstr_t& systemTag, std::unique_ptr<CBusInformation> busInformation,
                    IContainerServices* containerServices) override;
    // Errors of the parse and of the child (539, 540, 541) reach the caller; the entry then keeps
    // its values.
    void SetBusInformation(const _bstr_t& busInformation) override;
    _bstr_t GetBusInformation() override;
    _bstr_t GetTag() override { return tag; }
    _bstr_t GetName() override { return name; }

private:
    // Reads tag, name and bus information from the child; a failure is logged and answers false
    // (values read before it stay).
    bool Load();
    CBusInformation& BusInformation(const char* method) const;

    IContainerServices* containerServices = nullptr;
    _bstr_t systemTag;
    std::unique_ptr<CBusInformation> busInformation;
    _bstr_t tag;
    _bstr_t name;
};
