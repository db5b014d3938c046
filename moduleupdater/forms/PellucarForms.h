#pragma once
// The module updater's windows as the program creates them at start-up, in this order: the main
// form, the progress dialog, the discovery window, the status dialog, the password dialog and the
// log window. They live until the program ends.
#include "moduleupdater/discoveryforms/TMainForm_Discovery.h"
#include "moduleupdater/forms/TFormDebug.h"
#include "moduleupdater/forms/TWaitdlg.h"
#include "moduleupdater/forms/TfrmMain.h"
#include "moduleupdater/forms/TfrmPassWd.h"
#include "moduleupdater/forms/TfrmProgress.h"

#include <QStringList>

namespace moduleupdater {

class PellucarForms {
public:
    // arguments: the command line without the program name.
    explicit PellucarForms(const QStringList& arguments, win32::Clock& clock = win32::Clock::system(),
        TMainForm_Discovery::Options discoveryOptions = {});
    PellucarForms(const PellucarForms&) = delete;
    PellucarForms& operator=(const PellucarForms&) = delete;

    TfrmMain frmMain;
    TfrmProgress frmProgress;
    TMainForm_Discovery MainForm_Discovery;
    TWaitdlg Waitdlg;
    TfrmPassWd frmPassWd;
    TFormDebug FormDebug;
};

} // namespace moduleupdater
