#pragma once
// The entry of a function whose user interface is a control the frame application opens. While a
// control of the function is open the function is disabled, so the frame does not open it twice.
#include "implementation/dtmbaselibrary/base/FunctionBase.h"
#include "implementation/dtmbaselibrary/base/IFunctionActiveXInfo.h"
#include "implementation/dtmbaselibrary/base/IFunctionCommand.h"

class CUIManager;

class CFunctionActiveX : public CFunctionBase, public IFunctionActiveXInfo, public IFunctionCommand {
public:
    CFunctionActiveX(long functionId, const _bstr_t& progId, CUIManager* uiManager)
        : CFunctionBase(functionId), progId(progId), uiManager(uiManager)
    {
    }

    bool IsEnabled(long operationPhase) override;
    _bstr_t GetProgId() override { return progId; }
    // Asks the frame, through the user-interface manager, to open the control; reports the frame's
    // answer as the function's end when a notification target is given.
    void Execute(const _bstr_t& invokeId, IDTMNotification* notification) override;

private:
    _bstr_t progId;
    CUIManager* uiManager;
};
