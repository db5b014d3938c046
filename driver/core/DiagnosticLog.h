#pragma once
// The driver's diagnostic log: remarks of the reply handler (the bus-parameter answer, frames nobody
// handles) that the pipe test form shows. Lines carry the queue's line prefix; at most 1000 wait.
#include "driver/common/FifoHandler.h"

namespace quandrix {

inline constexpr long DiagnosticLogLines = 1000;

FifoHandler& DiagnosticLog();

} // namespace quandrix
