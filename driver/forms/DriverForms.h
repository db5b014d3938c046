#pragma once
// The driver's forms, created in their order and joined: the main form (with its tray icon), the pipe
// test form (whose timer is the watch that ends the program once the command client is gone), the
// master status form, the traffic log viewer and the additional debug form.
#include "driver/core/PipeLostState.h"
#include "driver/forms/TFormAddDebug.h"
#include "driver/forms/TFormDebug.h"
#include "driver/forms/TMainAppForm.h"
#include "driver/forms/TMasterConnectForm.h"
#include "driver/forms/TPipeTestForm.h"

#include <filesystem>

namespace quandrix {

class DriverForms {
public:
    explicit DriverForms(const std::filesystem::path& configPath, PipeLostState& pipeLost = ProcessPipeLostState());

    // The start: every form hidden and the tray icon showing. Without a notification area to hold the
    // tray icon the main form is shown instead, so the driver can still be reached and shut down.
    void Start();

    TMainAppForm MainAppForm;
    TPipeTestForm PipeTestForm;
    TMasterConnectForm MasterConnectForm;
    TFormDebug FormDebug;
    TFormAddDebug FormAddDebug;
};

} // namespace quandrix
