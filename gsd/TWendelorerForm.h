#pragma once
// The converter's only window: "Convert GSD (single file)" asks for a PA GSD file, converts it and
// asks where to save the result, proposing "ZEV_<identifier>.GSD" beside the input; "Close" ends the
// program. The conversion itself is the converter's; the window only asks and shows.
#include "gsd/Wendelorer.h"
#include "platform/win32/Clock.h"

#include <QWidget>

class QEventLoop;
class QFileDialog;
class QPushButton;

namespace wendelor {

class TWendelorerForm : public QWidget {
    Q_OBJECT
public:
    explicit TWendelorerForm(win32::Clock& clock = win32::Clock::system(), QWidget* parent = nullptr);
    ~TWendelorerForm() override;

    Wendelorer& Converter() { return converter_; }

    QPushButton* ConvertButton;
    QPushButton* CloseButton;
    QFileDialog* OpenDialog1;
    QFileDialog* SaveDialog1;

public slots:
    void ConvertButtonClick();
    void CloseButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    // The wait between converting and asking for the output name, with the window painted and
    // answering (Convert greyed meanwhile). False when the window was closed during the wait.
    bool WaitBeforeSave();
    void ShowMessage(const QString& caption, const QString& text);

    win32::Clock& clock_;
    Wendelorer converter_;
    bool centred_ = false;
    QEventLoop* waitLoop_ = nullptr;
    bool closedDuringWait_ = false;
};

} // namespace wendelor
