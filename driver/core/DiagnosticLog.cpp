/*
 * Creates the one shared log queue on the first call, with its line-prefix flag set before a
 * caller can add a line.
 */
#include "driver/core/DiagnosticLog.h"

namespace quandrix {

namespace {

struct PrefixedLog {
    PrefixedLog() { queue.SetFlags(FifoHandler::FlagLinePrefix); }
    FifoHandler queue{DiagnosticLogLines};
};

} // namespace

FifoHandler& DiagnosticLog()
{
    static PrefixedLog log;
    return log.queue;
}

} // namespace quandrix
