#pragma once
// The linked-DTM list of one DTM, used on the thread that calls the DTM (no lock). A refresh
// replaces the whole content; children whose parameter document cannot be read are left out.
#include "implementation/dtmbaselibrary/base/LinkedDTMList.h"

#include <memory>
#include <vector>

class CLinkedDTMListImpl : public CLinkedDTMList {
public:
    CLinkedDTMListImpl();
    ~CLinkedDTMListImpl() override;
    CLinkedDTMListImpl(const CLinkedDTMListImpl&) = delete;
    CLinkedDTMListImpl& operator=(const CLinkedDTMListImpl&) = delete;

    int GetCount() override { return static_cast<int>(entries.size()); }
    CLinkedDTM* GetAt(int index) override;
    void Clear() override;
    // 528 without container services (the list unchanged); 557 for a bus category without a
    // reader once a child is found (the entries appended before it stay).
    void Refresh(const _bstr_t& ownSystemTag, const _bstr_t& channelPath, const _bstr_t& busCategoryId) override;
    void SetContainerServices(IContainerServices* services) override { containerServices = services; }

private:
    std::vector<std::unique_ptr<CLinkedDTM>> entries;
    IContainerServices* containerServices = nullptr;
};
