#pragma once
// The receiver of a CMessageDecoupler; called on the apartment thread that created the decoupler.
#include "platform/com/WinTypes.h"

class IDecoupledMessages {
public:
    virtual ~IDecoupledMessages() = default;
    // For message 0x8064: the receiver takes over what wParam and lParam carry.
    virtual void OnDecoupledMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The window is gone; the decoupler deletes itself right after this call.
    virtual void OnDecoupledWindowDestroyed() = 0;
};
