// The bus-parameter set as the configuration user interface drives it: apply and discard of the
// working copy, and the detection of the bus parameters on the bus by the driver, run on a worker
// thread of its own.
#include "implementation/dtm/device/BusParameters.h"

#include "implementation/dtm/adapter/QVMAdapter.h"
#include "implementation/dtm/adapter/UIConstants.h"
#include "implementation/dtm/device/BusParametersTexts.h"
#include "implementation/dtm/device/MiniModel/PrimitiveParameter.h"
#include "implementation/dtm/typelib/DeviceNotifications.h"
#include "implementation/dtmbaselibrary/ThreadRunner.h"
#include "platform/com/Apartment.h"

CBusParameters::~CBusParameters()
{
    // The device's termination has ended a detection already; should one still run, it takes no
    // further value and is waited for, so it never reaches a destroyed set.
    abortRequested = true;
    std::lock_guard guard(workerLock);
    if (autoDetectWorker.IsValid())
        autoDetectWorker.Wait(win32::INFINITE);
}

bool CBusParameters::Apply()
{
    Lock guard(lock);
    if (!VerifyChanges())
        return false;
    memory.Commit();
    // The master's addresses may have changed.
    NotifyAddressSetting(osmarel::g_notifyBusParametersChanged);
    // Also without a change: applying sends the committed values again.
    SendCommittedToDriver();
    boardName.SetValue(GetSelectedBoardName());
    return true;
}

void CBusParameters::Discard()
{
    Lock guard(lock);
    memory.DiscardChanges();
    NotifyAddressSetting(osmarel::g_notifyBusParametersChanged);
}

bool CBusParameters::StartAutoDetect()
{
    std::lock_guard guard(workerLock);
    // One detection at a time: a second worker would race the first for the driver's answers.
    if (autoDetectRunning)
        return false;
    if (autoDetectWorker.IsValid()) {
        // The previous worker has sent its last notification; let its thread end.
        autoDetectWorker.Wait(win32::INFINITE);
        autoDetectWorker = {};
    }
    abortRequested = false;
    autoDetectRunning = true;
    autoDetectWorker = Threading::CThreadRunner<CBusParameters>::Run(this, &CBusParameters::AutoDetectThread);
    if (!autoDetectWorker.IsValid()) {
        autoDetectRunning = false;
        return false;
    }
    return true;
}

bool CBusParameters::StopAutoDetect()
{
    abortRequested = true;
    // Called on a control's thread: the abort is written and its answer not waited for (a driver that
    // never answers would hold the control for the long time-out). The worker reports the end of the
    // detection when the driver's answer to it comes.
    return adapter->PostAbortAutoDetectBusPrms();
}

void CBusParameters::AbortAutoDetect()
{
    std::lock_guard guard(workerLock);
    abortRequested = true;
    if (!autoDetectRunning || !adapter->IsPipeOpen())
        return;
    // Written from this thread, not through a job: the caller closes the pipe right after.
    try {
        adapter->SendAbortAutoDetectBusPrms();
    } catch (...) {
        // The pipe closed meanwhile: the driver's detection ends with its client.
    }
}

void CBusParameters::EndAutoDetect()
{
    std::lock_guard guard(workerLock);
    if (!autoDetectWorker.IsValid())
        return;
    abortRequested = true;
    if (autoDetectRunning) {
        // The driver's answer to the abort ends the worker's wait for the detection.
        try {
            adapter->PerformAbortAutoDetectBusPrms();
        } catch (...) {
        }
    }
    autoDetectWorker.Wait(win32::INFINITE);
    autoDetectWorker = {};
}

bool CBusParameters::IsAutoDetectRunning() const
{
    return autoDetectRunning;
}

std::uint32_t CBusParameters::AutoDetectThread()
{
    const HRESULT initialized = CoInitialize(nullptr);
    bool detected = false;
    try {
        detected = !abortRequested && adapter->PerformAutoDetectBusPrms();
    } catch (...) {
        // A time-out or a broken pipe: nothing was detected.
        detected = false;
    }
    if (detected) {
        TakeDetectedValues();
        Notify(osmarel::g_notifyBusParametersDetected);
    }
    Notify(osmarel::g_notifyAutoDetectionEnded);
    autoDetectRunning = false;
    autoDetectFinished.Set();
    if (SUCCEEDED(initialized))
        CoUninitialize();
    return 0;
}

void CBusParameters::TakeDetectedValues()
{
    for (std::uint32_t id : busparameters::kAutoDetectedIds) {
        if (abortRequested)
            return;
        Lock guard(lock);
        try {
            _bstr_t answer;
            // A value the parameter does not take (not among its choices, out of its range) is
            // left out; the others are still read.
            if (AskDriver(busparameters::kNames[id].driverKey, busparameters::kValueSuffix, answer))
                Primitive(id).SetFromEngineeringValue(answer);
        } catch (...) {
            // The driver stopped answering: the values read so far stay.
            return;
        }
    }
}

void CBusParameters::NotifyAddressSetting(std::int32_t notificationId)
{
    if (uiManager != nullptr)
        uiManager->NotifyUserControl(_bstr_t(ui_constants::ProgIdBremiton), static_cast<std::uint32_t>(notificationId),
                                     _bstr_t());
}
