/*
 * Builds the windows as members and then gives the main form their addresses, which stay valid
 * because the object cannot be copied.
 */
#include "moduleupdater/forms/PellucarForms.h"

namespace moduleupdater {

PellucarForms::PellucarForms(const QStringList& arguments, win32::Clock& clock, TMainForm_Discovery::Options discoveryOptions)
    : frmMain(clock)
    , MainForm_Discovery(discoveryOptions)
    , Waitdlg(nullptr, clock)
{
    frmMain.SetWindows({&frmProgress, &MainForm_Discovery, &Waitdlg, &frmPassWd, &FormDebug});
    frmMain.SetCommandLine(arguments);
}

} // namespace moduleupdater
