/*
 * Joins the forms by handing each the addresses of the members it works with, which stay valid as
 * long as this object lives.
 */
#include "driver/forms/DriverForms.h"

#include "driver/forms/DesktopServices.h"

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
    if (!SystemTrayAvailable())
        MainAppForm.show();
}

} // namespace quandrix
