#pragma once
// A second service interface a control asks of its DTM before IDTMBaseServices (this system's DTM
// does not offer it). Of its methods the controls call two: the fourth after IDispatch, the
// language text of a key (as IDTMBaseServices::GetText), and the eighth, the status document (as
// IDTMBaseServices::GetDTMInfo); the others hold their places in the table.
#include "platform/com/Dispatch.h"
#include "platform/fdt/FdtIds.h"

class IDTMBaseServices2 : public IDispatch {
public:
    virtual HRESULT Reserved1() = 0;
    virtual HRESULT Reserved2() = 0;
    virtual HRESULT Reserved3() = 0;
    virtual HRESULT GetText(BSTR key, BSTR* text) = 0;
    virtual HRESULT Reserved5() = 0;
    virtual HRESULT Reserved6() = 0;
    virtual HRESULT Reserved7() = 0;
    virtual HRESULT GetDTMInfo(BSTR* info) = 0;

protected:
    ~IDTMBaseServices2() = default;
};
ZX_COM_INTERFACE_ID(IDTMBaseServices2, "{6563A3BC-9DCE-4D6C-8435-B9C4932192A7}");
