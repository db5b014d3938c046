#include "implementation/dtmbaselibrary/Logger.h"

#include <atomic>

namespace {

// Stands for the process-wide logger until the ring logger is configured: an unconfigured logger
// writes nothing.
class CSilentLogger : public CLogger {
public:
    bool Trace(const _bstr_t&) override { return false; }
    bool Write(long, long, const _bstr_t&, const _bstr_t&, const _bstr_t&, const _bstr_t&) override { return false; }
    bool Log(long, const _bstr_t&, const _bstr_t&, const _bstr_t&, const _bstr_t&) override { return false; }
    bool Configure(const _bstr_t&) override { return false; }
};

std::atomic<CLogger*> replacement{nullptr};

CLogger& ProcessLogger()
{
    static CSilentLogger logger;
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
