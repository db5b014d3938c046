#pragma once
// A function that carries itself out and reports its end to the notification target.
#include "platform/com/BstrT.h"

class IDTMNotification;

class IFunctionCommand {
public:
    virtual ~IFunctionCommand() = default;
    virtual void Execute(const _bstr_t& invokeId, IDTMNotification* notification) = 0;
};
