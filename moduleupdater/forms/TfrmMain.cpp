/*
 * Runs the main window: it connects to a head station, logs in where needed, lists the modules in
 * a grid and updates the selected one. The protocol calls run on the GUI thread, so the handlers
 * put up the wait dialog and let events run before long steps. The array modules_, the index
 * selected_ and the grid rows share one 0-based slot number and are renewed together by
 * BuildModuleList. A step that fails after Connect has succeeded disconnects again, so the buttons
 * only switch to the connected state when the whole sequence has passed.
 */
#include "moduleupdater/forms/TfrmMain.h"

#include "moduleupdater/core/ModuleUpdate.h"
#include "moduleupdater/discoveryforms/TMainForm_Discovery.h"
#include "moduleupdater/forms/LogMarkup.h"
#include "moduleupdater/forms/ModuleRows.h"
#include "moduleupdater/forms/TFormDebug.h"
#include "moduleupdater/forms/TWaitdlg.h"
#include "moduleupdater/forms/TfrmPassWd.h"
#include "moduleupdater/forms/TfrmProgress.h"
#include "moduleupdater/forms/UpdaterFormTexts.h"
#include "platform/ui/ColumnWidths.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace moduleupdater {

using ui::Q;

namespace {

// The low byte is red: 0x0000FF becomes (255, 0, 0).
QColor ToQColor(LogColour colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF), static_cast<int>((colour >> 16) & 0xFF));
}

} // namespace

// The relay can be handed out before the log window is known. Lines that arrive while the target
// is null are dropped.
void TfrmMain::LogRelay::AddLog(const std::string& line)
{
    if (target != nullptr)
        target->AddLog(line);
}

void TfrmMain::UiRelay::ProcessMessages()
{
    if (target != nullptr)
        target->ProcessMessages();
    else
        QCoreApplication::processEvents();
}

void TfrmMain::UiRelay::SetWaitText(const char* detail, const char* message, int flags)
{
    if (target != nullptr)
        target->SetWaitText(detail, message, flags);
}

TfrmMain::TfrmMain(win32::Clock& clock)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint)
    , clock_(clock)
    , m25p_(log_, clock)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromStdString(Formatted(texts::CaptionFormat, texts::CaptionMaker, texts::VersionMajor, texts::VersionMinor)));

    btnConnect = ui::NewButton(this, "btnConnect", texts::ConnectButton);
    Label2 = new QLabel(Q(texts::AddressLabel), this);
    edZdIpAddr = new QLineEdit(Q(texts::DesignAddress), this);
    edZdIpAddr->setObjectName(QStringLiteral("edZdIpAddr"));
    ZDDiscoverButton = ui::NewButton(this, "ZDDiscoverButton", texts::SearchNetwork);
    btnDisconnect = ui::NewButton(this, "btnDisconnect", texts::DisconnectButton);
    // Nothing is connected yet; btnConnectClick enables this button once the whole connect
    // sequence has passed.
    btnDisconnect->setEnabled(false);
    btnUpdateModule = ui::NewButton(this, "btnUpdateModule", texts::UpdateModuleButton);
    btnUpdateModule->setEnabled(false);
    RefreshListButton = ui::NewButton(this, "RefreshListButton", texts::RefreshListButton);
    Label3 = new QLabel(Q(texts::ModuleListLabel), this);
    // The vendor logo: the maker's name in its colours stands in for the picture.
    VendorImage = new QLabel(QStringLiteral("<b><font color='#004080'>ZAN</font><font color='#c00000'>drolix</font></b>"), this);
    VendorImage->setObjectName(QStringLiteral("VendorImage"));
    edHeadVer = new QLabel(Q(texts::NoVersion), this);
    edHeadVer->setObjectName(QStringLiteral("edHeadVer"));

    sgModInf = new QTableWidget(this);
    sgModInf->setObjectName(QStringLiteral("sgModInf"));
    sgModInf->setColumnCount(6);
    sgModInf->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, because selected_ holds a single slot.
    sgModInf->setSelectionMode(QAbstractItemView::SingleSelection);
    sgModInf->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgModInf->verticalHeader()->setVisible(false);
    // Stays disabled until BuildModuleList has filled the rows.
    sgModInf->setEnabled(false);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    reLog = new QTextEdit(Panel2);
    reLog->setObjectName(QStringLiteral("reLog"));
    reLog->setReadOnly(true);
    reLog->setLineWrapMode(QTextEdit::NoWrap);
    btnClearLog = ui::NewButton(Panel2, "btnClearLog", texts::ClearLogButton);
    auto* logLayout = new QVBoxLayout(Panel2);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->addWidget(reLog, 1);
    logLayout->addWidget(btnClearLog);
    Panel2->setMinimumWidth(320);
    // Only a command line argument brings the log panel up, see ApplyCommandLine.
    Panel2->hide();

    btnGetHeadVer = ui::NewButton(this, "btnGetHeadVer", texts::GetHeadVerButton);
    btnGetHeadVer->setEnabled(false);
    btnGetModInf = ui::NewButton(this, "btnGetModInf", texts::GetModInfButton);
    btnGetModInf->setEnabled(false);

    auto* top = new QGridLayout;
    top->addWidget(VendorImage, 0, 0, 2, 1);
    top->addWidget(Label2, 0, 1);
    top->addWidget(edZdIpAddr, 0, 2);
    top->addWidget(ZDDiscoverButton, 0, 3);
    top->addWidget(btnConnect, 1, 1, 1, 2);
    top->addWidget(btnDisconnect, 1, 3);
    top->addWidget(btnGetHeadVer, 2, 1);
    top->addWidget(edHeadVer, 2, 2);
    top->addWidget(btnGetModInf, 2, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnUpdateModule);
    buttons->addWidget(RefreshListButton);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(Label3);
    left->addWidget(sgModInf, 1);
    left->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(Panel2);
    resize(texts::FormWidth, 420);

    connect(btnConnect, &QPushButton::clicked, this, &TfrmMain::btnConnectClick);
    connect(btnDisconnect, &QPushButton::clicked, this, &TfrmMain::btnDisconnectClick);
    connect(btnUpdateModule, &QPushButton::clicked, this, &TfrmMain::btnUpdateModuleClick);
    connect(RefreshListButton, &QPushButton::clicked, this, &TfrmMain::RefreshListButtonClick);
    connect(btnClearLog, &QPushButton::clicked, this, &TfrmMain::btnClearLogClick);
    connect(btnGetHeadVer, &QPushButton::clicked, this, &TfrmMain::btnGetHeadVerClick);
    connect(btnGetModInf, &QPushButton::clicked, this, &TfrmMain::btnGetModInfClick);
    connect(ZDDiscoverButton, &QPushButton::clicked, this, &TfrmMain::ZDDiscoverButtonClick);
    // The signal counts rows from 0, the handler from 1 with 0 as the header. No current cell
    // comes as -1 and so arrives as 0, which clears the selection.
    connect(sgModInf, &QTableWidget::currentCellChanged, this, [this](int row) { sgModInfSelectCell(row + 1); });
    connect(sgModInf, &QTableWidget::cellDoubleClicked, this, &TfrmMain::sgModInfDblClick);

    // Alt+F11 on any window of the updater opens the log window.
    qApp->installEventFilter(this);
    ResetModuleGrid();
    std::vector<ui::ColumnTexts> columns;
    // Both tables are read with the same index, so a column added to one needs its entry in the
    // other.
    for (std::size_t column = 0; column < std::size(texts::ColumnWidths); ++column)
        columns.push_back({texts::ColumnWidths[column], {Q(texts::ColumnSamples[column])}});
    ui::FitColumnsToTexts(*sgModInf, *sgModInf->horizontalHeader(), columns);
    package_.Bytes.clear();
    package_.Path.clear();
    // The client gets the relays instead of the windows, which are not known before FormShow.
    client_ = std::make_unique<ZDmain_IF>(log_, ui_, clock_);
}

TfrmMain::~TfrmMain()
{
    qApp->removeEventFilter(this);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Alt must still be held when F11 is released. Without a log window the key goes on to its
        // normal receiver.
        if (key->key() == Qt::Key_F11 && (key->modifiers() & Qt::AltModifier) != 0 && windows_.debug != nullptr) {
            windows_.debug->ShowForm();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The set-up runs on the first show only; a later show would otherwise overwrite the address
    // the user has typed.
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void TfrmMain::FormShow()
{
    // From here on the relays reach real windows, so SetWindows has to be called before the form
    // is first shown.
    log_.target = windows_.debug;
    ui_.target = windows_.wait;
    // Set before ApplyCommandLine, which may replace it with the host from the command line.
    edZdIpAddr->setText(Q(texts::DefaultAddress));
    btnGetHeadVer->setEnabled(false);
    btnGetModInf->setEnabled(false);
    reLog->setEnabled(false);
    btnClearLog->setEnabled(false);
    resize(texts::FormWidth, height());
    // Comes after the resize, which would otherwise set the width back.
    ui::WidenForColumns(*this, *sgModInf, *sgModInf->horizontalHeader());
    ApplyCommandLine();
    ResetModuleGrid();
}

// Only the first argument selects a mode, and it is compared with exact case. The host mode needs
// the address as second argument and does nothing without it.
void TfrmMain::ApplyCommandLine()
{
    if (arguments_.isEmpty())
        return;
    const QString& first = arguments_.constFirst();
    if (first == Q(texts::TestComplete)) {
        Panel2->show();
    } else if (first == Q(texts::SpecificHost) && arguments_.size() > 1) {
        edZdIpAddr->setText(arguments_.at(1));
        ZDDiscoverButton->hide();
    }
}

// The icon is passed as a number, so callers have to use values of QMessageBox::Icon.
void TfrmMain::Message(std::string_view text, std::string_view caption, int icon)
{
    ui::ShowMessageBox(this, static_cast<QMessageBox::Icon>(icon), Q(caption), Q(text), QMessageBox::Ok,
                       QStringLiteral("MessageBox"));
}

void TfrmMain::ShowWaitText(std::string_view text)
{
    if (windows_.wait == nullptr)
        return;
    // A string_view need not end with a zero, so a copy supplies the C string.
    const std::string message(text);
    // Opened only once per sequence; later calls just change the text in the open dialog. The
    // button is hidden.
    if (!windows_.wait->isVisible())
        windows_.wait->ShowWait(true, nullptr, nullptr);
    // Flags 3 handle pending events and then repaint, so the text is visible before the next
    // blocking call.
    windows_.wait->SetWaitText("", message.c_str(), 3);
}

void TfrmMain::CloseWait()
{
    if (windows_.wait != nullptr)
        windows_.wait->CloseWait();
}

// The formatted text is cut at PrintLogLimit characters. It then passes through the markup parser,
// so a "<" in an argument is read as the start of a tag.
void TfrmMain::PrintLog(const char* format, ...)
{
    std::vector<char> text(texts::PrintLogLimit + 1);
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    AppendLogLine(text.data());
}

void TfrmMain::AppendLogLine(const std::string& text)
{
    // A separate cursor writes at the end, so the user's own cursor and selection in the log are
    // not used for it.
    QTextCursor cursor(reLog->document());
    cursor.movePosition(QTextCursor::End);
    const QTextCharFormat remembered = reLog->currentCharFormat();
    const QColor startColour = remembered.foreground().color();
    // Packs the colour the other way round from ToQColor: pure blue (0, 0, 255) becomes 0xFF0000.
    const LogColour start = static_cast<LogColour>(startColour.red()) | (static_cast<LogColour>(startColour.green()) << 8)
        | (static_cast<LogColour>(startColour.blue()) << 16);
    for (const LogRun& run : ParseLogMarkup(text, start)) {
        QTextCharFormat format;
        format.setForeground(ToQColor(run.Style.Colour));
        format.setFontWeight(run.Style.Bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(run.Style.Italic);
        format.setFontUnderline(run.Style.Underline);
        cursor.insertText(QString::fromStdString(run.Text), format);
    }
    // The line break and the restored format keep a colour or bold tag of this line from running
    // on into the next one.
    cursor.insertText(QStringLiteral("\n"), remembered);
    reLog->setCurrentCharFormat(remembered);
}

void TfrmMain::SetGridRows(int rows)
{
    sgModInf->setRowCount(rows);
}

void TfrmMain::ResetModuleGrid()
{
    sgModInf->setEnabled(false);
    // Emptied before the rows change, because removing rows can move the current cell and run
    // sgModInfSelectCell, which would still find the old modules.
    modules_.fill(ModuleInfo {});
    sgModInf->clearContents();
    // Two rows with the header fixed: the header and one empty row.
    SetGridRows(1);
    QStringList titles;
    for (std::string_view title : texts::ColumnTitles)
        titles << Q(title);
    sgModInf->setHorizontalHeaderLabels(titles);
    selected_ = -1;
}

// Returns the number of slots that hold a known module, 0 for none, or -1 when the list could not
// be read. In that last case the grid is left disabled with one empty row.
int TfrmMain::BuildModuleList()
{
    ResetModuleGrid();
    const int result = client_->GetModInf(modules_.data(), texts::GridSlots);
    SetGridRows(0);
    if (result < 0) {
        PrintLog(texts::LogGetModInfError);
        SetGridRows(1);
        return -1;
    }
    int found = 0;
    // Blocks the grid's signals until the function returns; otherwise a change of the current cell
    // would run sgModInfSelectCell on half-filled rows.
    const QSignalBlocker block(sgModInf);
    SetGridRows(texts::GridSlots);
    for (int slot = 0; slot < texts::GridSlots; ++slot) {
        const ModuleRow row = MakeModuleRow(slot, modules_[static_cast<std::size_t>(slot)]);
        // The grid takes ownership of the items, so they are not deleted here.
        for (int column = 0; column < 6; ++column)
            sgModInf->setItem(slot, column, new QTableWidgetItem(QString::fromStdString(row.Cells[static_cast<std::size_t>(column)])));
        found += row.Found ? 1 : 0;
    }
    ui::WidenColumnsToContents(*sgModInf, *sgModInf->horizontalHeader());
    // Before the first show the window is left alone, as FormShow widens it then.
    if (isVisible())
        ui::WidenForColumns(*this, *sgModInf, *sgModInf->horizontalHeader());
    selected_ = 0;
    sgModInf->setEnabled(true);
    return found;
}

// Row 0 is the header, so row 3 means slot 2. Only a module that reports itself as updatable is
// selected; any other row sets selected_ to -1 and disables the update button.
void TfrmMain::sgModInfSelectCell(int row)
{
    const int slot = row - 1;
    // The range is tested first, because IsUpdatable reads modules_ at that slot.
    if (row <= 0 || slot >= static_cast<int>(modules_.size()) || !IsUpdatable(modules_[static_cast<std::size_t>(slot)])) {
        selected_ = -1;
        btnUpdateModule->setEnabled(false);
        return;
    }
    selected_ = slot;
    btnUpdateModule->setEnabled(true);
}

// Takes the result of BuildModuleList and is called after CloseWait, so that no message box
// appears while the wait dialog is still open.
void TfrmMain::ReportModuleList(int found)
{
    if (found < 0) {
        Message(texts::ModuleInfoError, "", QMessageBox::NoIcon);
    } else if (found == 0) {
        Message(texts::NoModules, "", QMessageBox::NoIcon);
    } else {
        sgModInf->setCurrentCell(0, 0);
        // Called directly as well, because setCurrentCell sends no signal when that cell is
        // already the current one.
        sgModInfSelectCell(1);
    }
}

void TfrmMain::btnConnectClick()
{
    if (edZdIpAddr->text().isEmpty()) {
        Message(texts::NoAddress, texts::ErrorCaption, QMessageBox::NoIcon);
        edZdIpAddr->setFocus();
        return;
    }
    // The old module data is dropped before the attempt, so a failed connect leaves nothing to
    // update.
    btnUpdateModule->setEnabled(false);
    ResetModuleGrid();
    ShowWaitText(texts::TryingToConnect);
    // Lets the windows paint before Connect holds up the GUI thread.
    QCoreApplication::processEvents();

    const int connected = client_->Connect(edZdIpAddr->text().toStdString());
    if (connected != 0) {
        CloseWait();
        Message(texts::ConnectionFailed, texts::ConnectionErrorCaption, QMessageBox::Critical);
        PrintLog(texts::LogConnectError, connected);
        return;
    }
    // On failure the user has been told and the connection is closed already, so there is nothing
    // left to undo.
    if (!LoginAndPrepare())
        return;

    PrintLog(texts::LogConnectOk);
    btnConnect->setEnabled(false);
    btnDisconnect->setEnabled(true);
    btnGetHeadVer->setEnabled(true);
    btnGetModInf->setEnabled(true);

    ShowWaitText(texts::RetrievingModules);
    const int found = BuildModuleList();
    CloseWait();
    ReportModuleList(found);
}

// Reads the version, logs in if that version asks for it and prepares both flash objects. Returns
// false after any failed step, with the wait dialog closed, the error shown and the client
// disconnected.
bool TfrmMain::LoginAndPrepare()
{
    ShowWaitText(texts::RetrievingVersion);
    std::uint8_t major = 0;
    std::uint16_t minor = 0;
    if (client_->GetHeadVer(&major, &minor) < 0) {
        CloseWait();
        Message(texts::VersionError, "", QMessageBox::NoIcon);
        PrintLog(texts::LogGetHeadVerError);
        client_->Disconnect();
        return false;
    }
    // Kept for btnUpdateModuleClick, which compares it with what the package needs.
    loginRequired_ = NeedsLogin(major, minor);
    const char* loginLine = texts::LogLoginNotRequired;
    if (loginRequired_) {
        PrintLog(texts::LogLoginRequired);
        std::uint8_t result = 0;
        int login = client_->Login("", &result);
        // Two outcomes have to be told apart: a negative return means the call itself failed,
        // while result tells whether access was given. The first try is made without asking the
        // user.
        if (login < 0) {
            ReportLoginFailure(Formatted(texts::LogLoginError, login));
            return false;
        }
        // A result of 2 or more grants access; 0 or 1 leads to the password dialog.
        if (result >= 2) {
            loginLine = texts::LogLoginWithoutPassword;
        } else {
            if (windows_.password != nullptr)
                ui::Prompt(*windows_.password);
            // The password lives only for this attempt.
            std::string password = windows_.password != nullptr ? windows_.password->TakePassword() : std::string();
            // The same result decides again, but this time a value below 2 ends the connection
            // instead of asking once more.
            login = client_->Login(password.c_str(), &result);
            std::fill(password.begin(), password.end(), '\0');
            if (login < 0) {
                ReportLoginFailure(Formatted(texts::LogLoginError, login));
                return false;
            }
            if (result < 2) {
                ReportLoginFailure(texts::LogWrongPassword);
                return false;
            }
            loginLine = texts::LogLoginWithPassword;
        }
    }
    // The line goes in as an argument, so a percent sign in it is not taken for a format.
    PrintLog("%s", loginLine);

    ShowWaitText(texts::RetrievingBackplane);
    QCoreApplication::processEvents();
    // Init gets a plain pointer; client_ keeps the ownership and must stay alive as long as m25p_
    // and at45_ use it.
    if (const int m25p = m25p_.Init(client_.get()); m25p < 0) {
        CloseWait();
        Message(texts::InternalErrorM25, "", QMessageBox::NoIcon);
        PrintLog(texts::LogM25PInitError, m25p);
        client_->Disconnect();
        return false;
    }
    if (const int at45 = at45_.Init(client_.get()); at45 < 0) {
        CloseWait();
        Message(texts::InternalErrorAT45, "", QMessageBox::NoIcon);
        PrintLog(texts::LogAT45InitError, at45);
        client_->Disconnect();
        return false;
    }
    return true;
}

// Logs the line with its markup and shows the same text without tags in the box. The connection is
// closed before the box opens, so it is not held while the user reads.
void TfrmMain::ReportLoginFailure(const std::string& logLine)
{
    AppendLogLine(logLine);
    client_->Disconnect();
    CloseWait();
    Message(LogPlainText(logLine), texts::ErrorCaption, QMessageBox::Critical);
}

void TfrmMain::btnDisconnectClick()
{
    ResetModuleGrid();
    edHeadVer->setText(Q(texts::NoVersion));
    // Done before Disconnect, while the client still has its connection.
    m25p_.DeInit();
    const int result = client_->Disconnect();
    // An error is only logged; the form goes to the disconnected state either way.
    if (result != 0)
        PrintLog(texts::LogDisconnectError, result);
    PrintLog(texts::LogDisconnectOk);
    btnConnect->setEnabled(true);
    btnDisconnect->setEnabled(false);
    btnGetHeadVer->setEnabled(false);
    btnGetModInf->setEnabled(false);
}

void TfrmMain::btnGetHeadVerClick()
{
    // Reset first, so a failed read does not leave an old version on display.
    edHeadVer->setText(Q(texts::NoVersion));
    std::uint8_t major = 0;
    std::uint16_t minor = 0;
    if (client_->GetHeadVer(&major, &minor) < 0) {
        PrintLog(texts::LogGetHeadVerError);
        return;
    }
    PrintLog(texts::LogVersion, static_cast<unsigned>(major), static_cast<unsigned>(minor));
    edHeadVer->setText(QString::fromStdString(Formatted(texts::VersionLabel, static_cast<unsigned>(major), static_cast<unsigned>(minor))));
}

// Reads the list without reporting the outcome in a message box, which suits the call at the end
// of an update, where the user has just closed one.
void TfrmMain::btnGetModInfClick()
{
    ShowWaitText(texts::UpdatingModuleList);
    QCoreApplication::processEvents();
    BuildModuleList();
    CloseWait();
}

void TfrmMain::RefreshListButtonClick()
{
    ShowWaitText(texts::RetrievingModules);
    const int found = BuildModuleList();
    CloseWait();
    ReportModuleList(found);
}

void TfrmMain::btnClearLogClick()
{
    reLog->clear();
}

void TfrmMain::sgModInfDblClick()
{
    btnUpdateModuleClick();
}

// Returns -1 when the user cancels or picks nothing, otherwise the result of ReadPackageFile. The
// codes -100 and -200 are reported here with the path.
int TfrmMain::SelectAndReadPackage(std::uint16_t vendorId, std::uint16_t moduleId)
{
    // Starts in the folder of the program itself.
    QFileDialog odLoadBin(this, Q(texts::PackageDialogTitle), QFileInfo(QCoreApplication::applicationFilePath()).absolutePath(),
        Q(texts::PackageFilter));
    odLoadBin.setObjectName(QStringLiteral("odLoadBin"));
    odLoadBin.setAcceptMode(QFileDialog::AcceptOpen);
    odLoadBin.setFileMode(QFileDialog::ExistingFile);
    odLoadBin.setDefaultSuffix(QStringLiteral("pkg"));
    // The name proposed is built from the two ids, so it points to a package for this very module.
    odLoadBin.selectFile(QString::fromStdString(PackageFileNamePattern(vendorId, moduleId)));
    if (ui::Prompt(odLoadBin) != QDialog::Accepted || odLoadBin.selectedFiles().isEmpty())
        return -1;
    const std::string path = odLoadBin.selectedFiles().constFirst().toStdString();
    const int result = ReadPackageFile(path, package_);
    package_.Path = path;
    if (result == -100)
        Message(Formatted("Unable to open file %s", path.c_str()), "", QMessageBox::NoIcon);
    else if (result == -200)
        Message(Formatted("Bad file %s", path.c_str()), "", QMessageBox::NoIcon);
    return result;
}

// Picks a package, checks it against the selected module, runs the update and then reads the
// module list again. Each failed check returns before anything is sent to the module.
void TfrmMain::btnUpdateModuleClick()
{
    // A double click gets here even when the update button is disabled, so the selection is tested
    // again.
    if (selected_ < 0)
        return;
    // A reference into modules_: the list must not be rebuilt before the update has finished, or
    // info would describe something else.
    const ModuleInfo& info = modules_[static_cast<std::size_t>(selected_)];
    const int read = SelectAndReadPackage(info.VendorId, info.ModuleId);
    // A cancelled dialog ends quietly, while values below -1 are errors and bring up a message.
    if (read == -1)
        return;
    if (read < -1) {
        Message(texts::OpenFileError, "", QMessageBox::NoIcon);
        return;
    }
    std::string errorText;
    std::size_t blockOffset = 0;
    bool packageNeedsLogin = false;
    // Zero means the package fits. The call also fills errorText, the offset used by
    // ReadImageBlock below and the login flag.
    if (CheckPackage(package_.Bytes, info.VendorId, info.ModuleId, info.Revision, errorText, blockOffset, 0, packageNeedsLogin) != 0) {
        Message(errorText, texts::ErrorCaption, QMessageBox::Critical);
        return;
    }
    // A package that needs the login is refused when the head station's version, read at connect
    // time, does not require one.
    if (packageNeedsLogin && !loginRequired_) {
        Message(Formatted(texts::NeedsNewerHeadStation, texts::LoginMajor, texts::LoginMinor), "", QMessageBox::NoIcon);
        return;
    }
    ImageBlock block;
    if (!ReadImageBlock(package_.Bytes, blockOffset, block)) {
        Message(texts::OpenFileError, "", QMessageBox::NoIcon);
        return;
    }

    // Taken after the file dialog and the checks, so the time shown covers only the update.
    const auto started = clock_.now();
    // Events handled during the update could otherwise let the user start a second one or
    // disconnect in the middle.
    setEnabled(false);
    NullProgress noWindow;
    // Without a progress window the update reports to noWindow. The cast gives both branches the
    // same type, so the reference binds to the object itself.
    ProgressDialog& progress = windows_.progress != nullptr ? static_cast<ProgressDialog&>(*windows_.progress) : noWindow;
    ModuleUpdate updater(m25p_, at45_, progress, ui_, log_, clock_);
    errorText.clear();
    const int result = updater.UpdateModule(client_.get(), static_cast<std::uint8_t>(selected_), &block, 0, info, errorText, true);
    setEnabled(true);
    // At most UpdateErrorTextSize - 1 characters of the error go into the message.
    if (errorText.size() >= texts::UpdateErrorTextSize)
        errorText.resize(texts::UpdateErrorTextSize - 1);

    if (result < 0) {
        Message(Formatted(texts::UpdateError, errorText.c_str()), "", QMessageBox::NoIcon);
    } else {
        // Whole seconds, rounded down: 59.9 s is shown as 59.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(clock_.now() - started).count();
        Message(Formatted(texts::UpdateOk, static_cast<unsigned>(seconds), result), "", QMessageBox::NoIcon);
    }
    // Runs after a failed update too, as the versions may have changed. It refills modules_, so
    // info must not be used after this.
    btnGetModInfClick();
}

void TfrmMain::ZDDiscoverButtonClick()
{
    if (windows_.discovery == nullptr)
        return;
    windows_.discovery->ShowSelectionPanel(true);
    // Any other outcome than Accepted leaves the address as it was.
    if (ui::Prompt(*windows_.discovery) == QDialog::Accepted)
        edZdIpAddr->setText(QString::fromStdString(windows_.discovery->SelectedAddress()));
}

} // namespace moduleupdater
