#pragma once
// The traffic log viewer: the head-station client's traffic log (its newest 10000 lines) with a
// wildcard filter; saves it, loads a saved one, and can write it to a file as it comes. It takes the
// waiting lines only while it is visible; Alt+F11 on any window of the driver shows it.
#include "driver/forms/TrafficLogBook.h"

#include <QWidget>

#include <filesystem>

class QCheckBox;
class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QStatusBar;
class QStringListModel;
class QTimer;

namespace quandrix {

class TFormAddDebug;

class TFormDebug : public QWidget {
    Q_OBJECT
public:
    // The driver's viewer: the head-station client's traffic, headed by the configuration path and
    // the version.
    explicit TFormDebug(std::filesystem::path configPath, QWidget* parent = nullptr);
    // A viewer of another program's lines, kept as options say; the program adds them through
    // AddLine. Without the driver's pipe test and connection buttons.
    explicit TFormDebug(LogBookOptions options, QWidget* parent = nullptr);
    ~TFormDebug() override;

    void SetPipeTestForm(QWidget* form) { pipeTestForm_ = form; }
    void SetAddDebugForm(TFormAddDebug* form) { addDebugForm_ = form; }

    const TrafficLogBook& Book() const { return book_; }
    // The lines the grid shows.
    QStringList DisplayedLines() const;

    QListView* StringGridLog;
    QComboBox* ComboBoxFilter;
    QCheckBox* CheckBoxStickToBottom;
    QCheckBox* CheckBoxFreeze;
    QCheckBox* CheckBoxSaveToFile;
    QPushButton* ButtonClearLog;
    QPushButton* ButtonSaveLog;
    QPushButton* ButtonClearFilter;
    QPushButton* ButtonSaveFiltered;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel;
    QTimer* Timer1;

    // Appends a line of the program's own; shown at the next tick while the viewer is visible.
    void AddLine(std::string line);

public slots:
    void Timer1Timer();
    void StringGridLogTopLeftChanged();
    void ButtonClearLogClick();
    void ButtonSaveLogClick();
    void ButtonSaveFilteredClick();
    void ComboBoxFilterKeyPress();
    void ComboBoxFilterExit();
    void ButtonClearFilterClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void CheckBoxSaveToFileClick();

private:
    void Build();
    void AddHeaderLines();
    void RememberFilter();
    void Rebuild();
    // Asks for a file name, proposing "QVM_driver_<time>_<kind>.log"; empty when cancelled.
    QString AskFileName(bool save, std::string_view kind);
    void SaveLines(std::string_view kind, const std::vector<std::string>& lines);
    // The auto-save file stopped taking lines: the box is unchecked and the user told once.
    void AutoSaveFailed(const std::string& reason);

    std::filesystem::path configPath_;
    TrafficLogBook book_;
    QStringListModel* model_;
    QWidget* pipeTestForm_ = nullptr;
    TFormAddDebug* addDebugForm_ = nullptr;
    // Set while the form itself moves the grid, so only the user's scrolling changes "Stick to bottom:".
    bool scrollingItself_ = false;
    // The driver's viewer takes the head station's traffic and heads the log with its own lines.
    bool driverTraffic_ = true;
    bool linesChanged_ = true;
    QString shownFilter_;
    // The file "Save directly to file" writes to, named when it fails.
    QString autoSavePath_;
};

} // namespace quandrix
