#pragma once
// The driver's diagnostic log that the pipe test form shows: remarks of the reply handler (the
// bus-parameter answer, frames nobody handles), pages the desktop could not open, dumps of "Debug
// SavePrms" that could not be written. Lines carry the queue's line prefix; at most 1000 wait.
#include "driver/common/FifoHandler.h"

namespace quandrix {

inline constexpr long DiagnosticLogLines = 1000;

FifoHandler& DiagnosticLog();

} // namespace quandrix
