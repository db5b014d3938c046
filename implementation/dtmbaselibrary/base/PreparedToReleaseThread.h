#pragma once
// The thread of release mode 2: it tells the frame that the DTM is prepared to be released, from an
// apartment of its own, through the frame's IDtmEvents marshalled for it. It runs once, waits for
// nothing and ends itself; the DTM's library stays loaded for it (pinned before it starts).
#include "platform/com/BstrT.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"

namespace PreparedToReleaseThread {

// Keeps the binary that holds this code loaded until the process ends (the program itself always
// is). A failure's HRESULT otherwise.
HRESULT PinOwnModule();

// Starts the detached thread with the stream (IDtmEvents marshalled for another thread) and the
// system tag. False when no thread could be started; the stream is then left to the caller.
bool Start(com::ComPtr<IStream>& events, const _bstr_t& systemTag);

// Threads started and not yet ended, in this process.
int Running();

} // namespace PreparedToReleaseThread
