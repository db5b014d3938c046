#include "driver/forms/DriverForms.h"

#include <QSystemTrayIcon>

namespace quandrix {

DriverForms::DriverForms(const std::filesystem::path& configPath, PipeLostState& pipeLost)
    : PipeTestForm(pipeLost)
    , FormDebug(configPath)
{
    MainAppForm.SetDebugForm(&FormDebug);
    PipeTestForm.SetMainForm(&MainAppForm);
    FormDebug.SetPipeTestForm(&PipeTestForm);
    FormDebug.SetAddDebugForm(&FormAddDebug);
}

void DriverForms::Start()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        MainAppForm.show();
}

} // namespace quandrix
