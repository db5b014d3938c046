#pragma once
// The updater's working form. The program creates it but never shows it: it owns the USB handle
// and runs the update for the instruction window, and shows progress in its own windows.
#include "hid/ulvaster/HeadStationUpdater.h"
#include "hid/ulvaster/UpdaterView.h"

#include <QMainWindow>

class QPushButton;

namespace ulvaster {

class TfrmProgress;

class TMainForm : public QMainWindow, private UpdaterView {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    HeadStationUpdater& Updater() { return updater_; }
    // The update as the instruction window runs it, without the closing message.
    void RunUpdateWithoutSender() { updater_.btnDoUpdateCbClick(false); }

    QPushButton* btnDoUpdateCb;
    TfrmProgress* frmProgress;

public slots:
    void btnDoUpdateCbClick();

private:
    void setStatus(const std::string& text) override;
    void showMessage(const std::string& text) override;
    std::optional<std::string> choosePackage(const std::string& title) override;
    void setUpdateButtonEnabled(bool enabled) override;
    void progressShow(const std::string& caption) override;
    void progressAdvance(double step) override;
    void progressClose() override;

    HeadStationUpdater updater_;
};

} // namespace ulvaster
