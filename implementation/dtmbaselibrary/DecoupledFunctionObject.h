#pragma once
// A call that runs on a thread of its own (CInvokeDecoupler): it carries its own arguments and is
// owned by the decoupler once handed over.

class IDecoupledFunctionObject {
public:
    virtual ~IDecoupledFunctionObject() = default;
    virtual void Run() = 0;
};
