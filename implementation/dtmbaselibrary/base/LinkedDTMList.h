#pragma once
// The list of child DTMs that the frame's topology places below one channel path of this DTM.
#include "platform/com/BstrT.h"

class CLinkedDTM;
class IContainerServices;

class CLinkedDTMList {
public:
    virtual int GetCount() = 0;
    // Borrowed: valid until the next Clear or Refresh. 513 "Invalid index" outside 0..count-1.
    virtual CLinkedDTM* GetAt(int index) = 0;
    virtual void Clear() = 0;
    // Replaces the content with the children of the channel path that the frame names.
    virtual void Refresh(const _bstr_t& ownSystemTag, const _bstr_t& channelPath, const _bstr_t& busCategoryId) = 0;
    virtual ~CLinkedDTMList() = default;
    virtual void SetContainerServices(IContainerServices* containerServices) = 0;
};
