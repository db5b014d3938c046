#pragma once
// Device jobs as the job collector sees them, recording every outcome in a journal: connect,
// disconnect, read and write jobs with a count of ticks, scan and live-list jobs that go through a
// list of steps (each answer moves to the next step and hands the job to the collector again).
// `held` counts the references the collector holds: each outcome gives one back.
#include "implementation/dtm/jobs/IJobCollector.h"
#include "implementation/dtm/jobs/IJobHandling.h"
#include "implementation/dtm/jobs/WorkerJobBase.h"

#include <functional>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace jobstest {

// Runs a function on the worker thread.
class CallJob : public CWorkerJobBase {
public:
    CallJob(IJobEnvironment* environment, std::function<void()> work)
        : CWorkerJobBase(environment), work_(std::move(work))
    {
    }

protected:
    void Run() override { work_(); }

private:
    std::function<void()> work_;
};

class Journal {
public:
    void add(std::string entry)
    {
        std::lock_guard lock(lock_);
        entries_.push_back(std::move(entry));
    }
    std::vector<std::string> entries() const
    {
        std::lock_guard lock(lock_);
        return entries_;
    }
    void clear()
    {
        std::lock_guard lock(lock_);
        entries_.clear();
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> entries_;
};

template <class Interface>
class FakeJobBase : public Interface {
public:
    FakeJobBase(Journal& journal, std::string name, std::int32_t type, std::string reference)
        : journal_(journal), name_(std::move(name)), type_(type), reference_(std::move(reference))
    {
    }

    _bstr_t GetCommunicationReference() override { return _bstr_t(reference_.c_str()); }
    std::int32_t GetJobType() override { return type_; }
    void ExecutionSuccessful(_bstr_t& data) override { end("ok(" + data.toUtf8() + ")"); }
    void ExecutionSuccessful() override { end("ok"); }
    void ExecutionNotSuccessful() override { end("failed"); }
    void TerminateDueToTimeout() override { end("timeout"); }
    void ReleaseJob() override { end("released"); }

    // Hands the job to the collector with a reference for it.
    void AddTo(IJobCollector& collector)
    {
        ++held;
        collector.AddJobW(this);
    }

    int held = 0;
    int outcomes = 0;

protected:
    virtual void end(const std::string& outcome)
    {
        --held;
        ++outcomes;
        journal_.add(name_ + ":" + outcome);
    }

    Journal& journal_;
    std::string name_;
    std::int32_t type_;
    std::string reference_;
};

// Connect, disconnect, read and write jobs: the remaining ticks count down and are never reset.
template <class Interface>
class FakeCountedJob : public FakeJobBase<Interface> {
public:
    FakeCountedJob(Journal& journal, std::string name, std::int32_t type, std::string reference, std::int32_t ticks)
        : FakeJobBase<Interface>(journal, std::move(name), type, std::move(reference)), remaining_(ticks)
    {
    }
    std::int32_t CountDownTimeoutTick() override { return --remaining_; }

private:
    std::int32_t remaining_;
};

class FakeConnectJob : public FakeCountedJob<IConnectJobHandling> {
public:
    FakeConnectJob(Journal& journal, std::string name, std::string reference, std::uint8_t busAddress,
                   std::int32_t ticks = 3)
        : FakeCountedJob(journal, std::move(name), JobTypeConnect, std::move(reference), ticks), busAddress_(busAddress)
    {
    }
    std::uint8_t GetBusAddress() override { return busAddress_; }

private:
    std::uint8_t busAddress_;
};

class FakeDataExchangeJob : public FakeCountedJob<IDataExchangeJobHandling> {
public:
    // type: read, write, disconnect (no slot or data) or any other value.
    FakeDataExchangeJob(Journal& journal, std::string name, std::int32_t type, std::string reference,
                        std::string data = {}, std::int32_t ticks = 3)
        : FakeCountedJob(journal, std::move(name), type, std::move(reference), ticks), data_(std::move(data))
    {
    }
    std::uint8_t GetSlot() override { return 1; }
    std::uint8_t GetIndex() override { return 47; }
    _bstr_t GetByteArray() override { return _bstr_t(data_.c_str()); }

private:
    std::string data_;
};

// A scan or live-list job: every step's limit minus elapsed ticks, elapsed reset on each answer.
class FakeScanJob : public FakeJobBase<IScanJobHandling> {
public:
    FakeScanJob(Journal& journal, std::string name, std::int32_t type, std::vector<std::int32_t> phases,
                std::uint8_t address, IJobCollector& collector, std::int32_t limit = 24)
        : FakeJobBase(journal, std::move(name), type, {}),
          phases_(std::move(phases)),
          address_(address),
          collector_(collector),
          limit_(limit)
    {
    }
    std::int32_t GetPhase() override { return step_ < phases_.size() ? phases_[step_] : 0; }
    std::uint8_t GetCurrentAddress() override { return address_; }
    std::uint8_t GetParameterIndex() override { return static_cast<std::uint8_t>(step_); }
    std::int32_t CountDownTimeoutTick() override { return limit_ - elapsed_++; }

protected:
    void end(const std::string& outcome) override
    {
        journal_.add(name_ + ":" + outcome);
        ++outcomes;
        elapsed_ = 0;
        if (outcome != "released" && ++step_ < phases_.size()) {
            collector_.AddJobW(this); // the collector's reference goes on with the next step
            return;
        }
        --held;
    }

private:
    std::vector<std::int32_t> phases_;
    std::size_t step_ = 0;
    std::uint8_t address_;
    IJobCollector& collector_;
    std::int32_t limit_;
    std::int32_t elapsed_ = 0;
};

} // namespace jobstest
