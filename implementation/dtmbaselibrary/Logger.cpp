#include "implementation/dtmbaselibrary/Logger.h"

#include "implementation/dtmbaselibrary/RingLogger.h"

#include <atomic>

namespace {

std::atomic<CLogger*> replacement{nullptr};

// Unconfigured until the DTM hands it its configuration; until then it writes nothing.
CLogger& ProcessLogger()
{
    static CRingLogger logger;
    return logger;
}

} // namespace

CLogger& GetLogger()
{
    CLogger* logger = replacement.load(std::memory_order_acquire);
    return logger != nullptr ? *logger : ProcessLogger();
}

CLogger* ReplaceLogger(CLogger* logger)
{
    return replacement.exchange(logger, std::memory_order_acq_rel);
}
