/*
 * A test window with two pipe clients, a view of the server's log and a view of the diagnostic
 * log. BuildClientGroup creates each client's widgets and stores them both in controls_ and in the
 * numbered members; the numbered slots only pass 1 or 2 to shared methods that look the widgets up
 * in controls_. Timer1 watches for the loss of the pipe, pumps the server log and reads both
 * clients, Timer2 and Timer3 repeat a client's send, and Timer4 drains the diagnostic log. Timer1
 * and Timer4 start in the constructor and go on while the form is hidden.
 */
#include "driver/forms/TPipeTestForm.h"

#include "driver/core/DiagnosticLog.h"
#include "driver/core/QvmServer.h"
#include "driver/forms/FormTexts.h"
#include "driver/forms/DesktopServices.h"
#include "driver/forms/TMainAppForm.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/Prompt.h"
#include "platform/vcl/AtomicFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>

#include <algorithm>

namespace quandrix {

using ui::Q;

namespace {

using namespace forms::pipetest;

// The block limit makes the view drop its oldest lines once MaxShownLines is passed, so a form
// left running for long does not grow without end.
QPlainTextEdit* NewLogView(QWidget* parent, const QString& name)
{
    auto* view = new QPlainTextEdit(parent);
    view->setObjectName(name);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setMaximumBlockCount(MaxShownLines);
    return view;
}

// The text is read as Latin-1. The parent should be the widget that owns the grid, as the callers
// here pass it.
QPushButton* NewButton(const char* text, QWidget* parent, QGridLayout* grid, int row, int column)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    grid->addWidget(button, row, column);
    return button;
}

} // namespace

TPipeTestForm::TPipeTestForm(PipeLostState& pipeLost, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , pipeLost_(pipeLost)
    , transactionWaitMs_(TransactionWaitMs)
{
    setObjectName(QStringLiteral("PipeTestForm"));
    setWindowTitle(Q(Caption));

    // Both calls must come before the connections below, because they create Timer2 and Timer3 and
    // fill controls_.
    GroupClient1 = BuildClientGroup(1);
    GroupClient2 = BuildClientGroup(2);

    GroupServer = new QGroupBox(QStringLiteral("Server"), this);
    auto* server = new QGridLayout(GroupServer);
    server->addWidget(new QLabel(QStringLiteral("Threads running:"), GroupServer), 0, 0);
    ThreadCountLabel = new QLabel(QStringLiteral("0"), GroupServer);
    ThreadCountLabel->setObjectName(QStringLiteral("ThreadCountLabel"));
    server->addWidget(ThreadCountLabel, 0, 1);
    ClearLogButton = NewButton("Clear Log", GroupServer, server, 0, 2);
    SaveLogButton = NewButton("Save Log", GroupServer, server, 0, 3);
    ServerRichEdit = NewLogView(GroupServer, QStringLiteral("ServerRichEdit"));
    server->addWidget(ServerRichEdit, 1, 0, 1, 4);

    auto* diagnostics = new QGroupBox(QStringLiteral("Diagnostics"), this);
    auto* diagnosticsLayout = new QVBoxLayout(diagnostics);
    RichEdit1 = NewLogView(diagnostics, QStringLiteral("RichEdit1"));
    diagnosticsLayout->addWidget(RichEdit1);

    auto* clients = new QHBoxLayout;
    clients->addWidget(GroupClient1);
    clients->addWidget(GroupClient2);
    auto* layout = new QVBoxLayout(this);
    // Stretch factors 2, 1 and 1 give the client row about half of the height and the two logs a
    // quarter each.
    layout->addLayout(clients, 2);
    layout->addWidget(GroupServer, 1);
    layout->addWidget(diagnostics, 1);

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setNameFilter(Q(SaveFilter));
    SaveDialog1->setDefaultSuffix(Q(SaveExtension));

    Timer1 = new QTimer(this);
    Timer1->setInterval(WatchPeriodMs);
    Timer4 = new QTimer(this);
    Timer4->setInterval(DiagnosticPeriodMs);

    connect(ClearLogButton, &QPushButton::clicked, this, &TPipeTestForm::ClearLogButtonClick);
    connect(SaveLogButton, &QPushButton::clicked, this, &TPipeTestForm::SaveLogButtonClick);
    connect(Timer1, &QTimer::timeout, this, &TPipeTestForm::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TPipeTestForm::Timer2Timer);
    connect(Timer3, &QTimer::timeout, this, &TPipeTestForm::Timer3Timer);
    connect(Timer4, &QTimer::timeout, this, &TPipeTestForm::Timer4Timer);

    // Called once the layout is complete, since the form's size is worked out from its size hint.
    FormCreate();
    // The watch runs while the form is hidden.
    Timer1->start();
    Timer4->start();
}

TPipeTestForm::~TPipeTestForm() = default;

// The number must be 1 or 2: it picks the entry number - 1 of controls_, and any value but 1 would
// be stored in the second client's members.
QGroupBox* TPipeTestForm::BuildClientGroup(int number)
{
    const bool first = number == 1;
    auto* group = new QGroupBox(QStringLiteral("Client %1").arg(number), this);
    auto* grid = new QGridLayout(group);
    auto* pipeName = new QLineEdit(Q(first ? Client1PipeName : Client2PipeName), group);
    grid->addWidget(pipeName, 0, 0, 1, 3);
    QPushButton* init = NewButton("Init/close client", group, grid, 0, 3);
    auto* sendEdit = new QLineEdit(Q(DefaultCommand), group);
    grid->addWidget(sendEdit, 1, 0, 1, 4);
    auto* presets = new QComboBox(group);
    for (std::string_view preset : Presets)
        presets->addItem(Q(preset));
    presets->setCurrentIndex(static_cast<int>(SelectedPreset));
    // The box takes the width the layout gives it; its longest preset would otherwise widen the form
    // beyond the screen. The list it opens still shows every preset whole.
    presets->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    presets->setMinimumContentsLength(PresetMinimumCharacters);
    // Measured after the presets are added, because the column's width hint comes from the items
    // in the list.
    presets->view()->setMinimumWidth(presets->view()->sizeHintForColumn(0));
    grid->addWidget(presets, 2, 0, 1, 4);
    QPushButton* transaction = NewButton("Transaction", group, grid, 3, 0);
    QPushButton* send = NewButton("Send", group, grid, 3, 1);
    QPushButton* read = NewButton("Read", group, grid, 3, 2);
    auto* periodic = new QCheckBox(QStringLiteral("Periodic send"), group);
    grid->addWidget(periodic, 4, 0, 1, 2);
    auto* period = new QLineEdit(Q(DefaultPeriod), group);
    grid->addWidget(period, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("msec"), group), 4, 3);
    QPlainTextEdit* log = NewLogView(group, QStringLiteral("Client%1RichEdit").arg(number));
    grid->addWidget(log, 5, 0, 1, 4);
    // Created stopped; only PeriodicSendClick starts it. The default interval holds until a valid
    // period has been read from the field.
    auto* timer = new QTimer(this);
    timer->setInterval(PeriodicDefaultMs);

    // The client's number replaces %1, so each object name equals the member's name: "Send%1Edit"
    // becomes "Send1Edit" for client 1 and "Send2Edit" for client 2.
    for (auto [widget, name] : {std::pair<QWidget*, const char*>{pipeName, "Client%1PipeNameEdit"},
                                {init, "InitClient%1Button"}, {transaction, "Transaction%1"}, {send, "Send%1"},
                                {read, "Read%1"}, {sendEdit, "Send%1Edit"}, {presets, "Preset%1ComboBox"},
                                {periodic, "PeriodicSend%1CheckBox"}, {period, "PeriodicTime%1Edit"}})
        widget->setObjectName(QString::fromLatin1(name).arg(number));

    // The values go in by position. Three of them are line edits, so swapping pipeName, sendEdit
    // and period would still compile but send the wrong text.
    controls_.at(number - 1) = {pipeName, sendEdit, presets, periodic, period, log, timer};
    // The numbered members point to the same widgets as controls_, so neither set may be replaced
    // without the other.
    if (first) {
        Client1PipeNameEdit = pipeName;
        InitClient1Button = init;
        Transaction1 = transaction;
        Send1 = send;
        Read1 = read;
        Send1Edit = sendEdit;
        Preset1ComboBox = presets;
        PeriodicSend1CheckBox = periodic;
        PeriodicTime1Edit = period;
        Client1RichEdit = log;
        Timer2 = timer;
        connect(init, &QPushButton::clicked, this, &TPipeTestForm::InitClient1ButtonClick);
        connect(transaction, &QPushButton::clicked, this, &TPipeTestForm::Transaction1Click);
        connect(send, &QPushButton::clicked, this, &TPipeTestForm::Send1Click);
        // Enter in the command field does the same as the Send button.
        connect(sendEdit, &QLineEdit::returnPressed, this, &TPipeTestForm::Send1Click);
        connect(read, &QPushButton::clicked, this, &TPipeTestForm::Read1Click);
        // The activated signal comes only from a choice by the user, so the preselected preset
        // does not overwrite the default command, and picking the same preset again fills the
        // field anew.
        connect(presets, &QComboBox::activated, this, &TPipeTestForm::Preset1ComboBoxChange);
        // The toggled signal also fires when code changes the box, and closeEvent relies on that
        // to stop the timer.
        connect(periodic, &QCheckBox::toggled, this, &TPipeTestForm::PeriodicSend1CheckBoxClick);
    } else {
        Client2PipeNameEdit = pipeName;
        InitClient2Button = init;
        Transaction2 = transaction;
        Send2 = send;
        Read2 = read;
        Send2Edit = sendEdit;
        Preset2ComboBox = presets;
        PeriodicSend2CheckBox = periodic;
        PeriodicTime2Edit = period;
        Client2RichEdit = log;
        Timer3 = timer;
        connect(init, &QPushButton::clicked, this, &TPipeTestForm::InitClient2ButtonClick);
        connect(transaction, &QPushButton::clicked, this, &TPipeTestForm::Transaction2Click);
        connect(send, &QPushButton::clicked, this, &TPipeTestForm::Send2Click);
        connect(sendEdit, &QLineEdit::returnPressed, this, &TPipeTestForm::Send2Click);
        connect(read, &QPushButton::clicked, this, &TPipeTestForm::Read2Click);
        connect(presets, &QComboBox::activated, this, &TPipeTestForm::Preset2ComboBoxChange);
        connect(periodic, &QCheckBox::toggled, this, &TPipeTestForm::PeriodicSend2CheckBoxClick);
    }
    return group;
}

// Wants at least 800 x 700, or the size hint where that is larger, but no more than the desktop
// offers. Without a screen only the size is set.
void TPipeTestForm::FormCreate()
{
    QSize size = sizeHint().expandedTo(QSize(800, 700));
    // Near the right edge of the desktop, where it covers least of the other windows, and never
    // beyond its left edge.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        size = size.boundedTo(desktop.size());
        // Resized before the move, because the position is computed from width(). On a desktop
        // from 0 to 1919 a form 800 wide goes to 1119 less RightEdgeOverlap. On one from 0 to 799
        // the result is already -1 before the overlap is taken off, and max brings it back to 0.
        resize(size);
        move(std::max(desktop.left(), desktop.right() - width() - RightEdgeOverlap), desktop.top());
    } else {
        resize(size);
    }
}

void TPipeTestForm::showEvent(QShowEvent* event)
{
    // Each showing points the save dialog at the program's directory again, whatever directory was
    // used last.
    SaveDialog1->setDirectory(QCoreApplication::applicationDirPath());
    QWidget::showEvent(event);
}

void TPipeTestForm::closeEvent(QCloseEvent* event)
{
    // Unchecking a box runs PeriodicSendClick, which stops that client's timer, so nothing is sent
    // periodically from a closed form. The pipes are not closed here, and Timer1 goes on reading
    // them.
    PeriodicSend1CheckBox->setChecked(false);
    PeriodicSend2CheckBox->setChecked(false);
    QWidget::closeEvent(event);
}

// One button serves both ways: an open client is closed, and a closed one is opened with the name
// now in the field. A changed name therefore needs two clicks on an open client, one to close and
// one to reopen.
void TPipeTestForm::InitClient(int number)
{
    PipeTestClient& client = Client(number);
    if (client.IsOpen()) {
        client.Close();
        return;
    }
    client.Open(controls_.at(number - 1).pipeName->text().toStdString(), OpenWaitMs);
}

// Shared by the Send button, Enter and the periodic timers. The command is read from the field at
// each call, so an edit takes effect at the next periodic send.
void TPipeTestForm::Send(int number)
{
    const ClientControls& controls = controls_.at(number - 1);
    const std::string text = controls.sendEdit->text().toStdString();
    // Errors are not shown: a closed client only leaves the ">> " line.
    Client(number).Write(text, WriteWaitMs);
    controls.log->appendPlainText(Q(Sent) + QString::fromStdString(text));
}

// Passes 0 where Open and Write pass a wait time, as Timer1Timer calls this on the user-interface
// thread at every tick. A result of zero or less adds no line, so idle ticks leave the log alone.
void TPipeTestForm::Read(int number)
{
    std::string answer;
    if (Client(number).ReadPipeMessage(answer, 0) > 0)
        controls_.at(number - 1).log->appendPlainText(Q(Received) + QString::fromStdString(answer));
}

// The log gets the lines that PipeTransaction hands to the callback; the answer variable only
// receives the output and is not shown from here.
void TPipeTestForm::Transaction(int number)
{
    const ClientControls& controls = controls_.at(number - 1);
    std::string answer;
    Client(number).PipeTransaction(controls.sendEdit->text().toStdString(), answer, transactionWaitMs_,
                                   [&controls](const std::string& line) {
                                       controls.log->appendPlainText(QString::fromStdString(line));
                                   });
}

// Fills in the command without sending it, so it can still be edited.
void TPipeTestForm::PresetChange(int number)
{
    const ClientControls& controls = controls_.at(number - 1);
    controls.sendEdit->setText(controls.presets->currentText());
}

// Runs whenever the box changes. The period is read only when the box is checked, so a new value
// in the field counts after unchecking and checking again.
void TPipeTestForm::PeriodicSendClick(int number)
{
    const ClientControls& controls = controls_.at(number - 1);
    if (!controls.periodic->isChecked()) {
        controls.timer->stop();
        return;
    }
    bool valid = false;
    // Spaces around the number are ignored: " 250 " gives 250 ms. For "abc", an empty field or a
    // number too large for an int, valid becomes false; "0" and "-5" convert but fail the test for
    // a positive value.
    const int period = controls.period->text().trimmed().toInt(&valid);
    // A period that is no positive number keeps the timer's last one.
    if (valid && period > 0)
        controls.timer->setInterval(period);
    controls.timer->start();
}

void TPipeTestForm::InitClient1ButtonClick() { InitClient(1); }
void TPipeTestForm::InitClient2ButtonClick() { InitClient(2); }
void TPipeTestForm::Send1Click() { Send(1); }
void TPipeTestForm::Send2Click() { Send(2); }
void TPipeTestForm::Read1Click() { Read(1); }
void TPipeTestForm::Read2Click() { Read(2); }
void TPipeTestForm::Transaction1Click() { Transaction(1); }
void TPipeTestForm::Transaction2Click() { Transaction(2); }
void TPipeTestForm::Preset1ComboBoxChange() { PresetChange(1); }
void TPipeTestForm::Preset2ComboBoxChange() { PresetChange(2); }
void TPipeTestForm::PeriodicSend1CheckBoxClick() { PeriodicSendClick(1); }
void TPipeTestForm::PeriodicSend2CheckBoxClick() { PeriodicSendClick(2); }
// The tick of client 1's periodic send; Timer3 does the same for client 2.
void TPipeTestForm::Timer2Timer() { Send(1); }
void TPipeTestForm::Timer3Timer() { Send(2); }

// Empties the server view alone; the clients' logs and the diagnostics stay.
void TPipeTestForm::ClearLogButtonClick() { ServerRichEdit->clear(); }

void TPipeTestForm::SaveLogButtonClick()
{
    // The check for an empty selection also protects constFirst below, which needs a list with at
    // least one entry.
    if (ui::Prompt(*SaveDialog1) != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return;
    const QString path = SaveDialog1->selectedFiles().constFirst();
    // toPlainText puts line breaks between the lines but none after the last, so one is added.
    // Only lines still in the view are saved, at most the newest MaxShownLines.
    const std::string text = (ServerRichEdit->toPlainText() + QLatin1Char('\n')).toStdString();
    // The error text is built from errno, so no call that could change it may be put between the
    // failed write and the message.
    if (!vcl::WriteFileAtomically(QFile::encodeName(path).toStdString(), text, nullptr, vcl::NewFile::Ordinary))
        ShowFileError(this, path, QString::fromLocal8Bit(std::strerror(errno))); // the box names the file already
}

// The order matters: the watch comes first, and a loss ends the tick before the server or the
// clients are touched.
void TPipeTestForm::Timer1Timer()
{
    if (pipeLost_.Watch()) {
        // CloseProgram asks no question, unlike the shut-down button, so the program can end with
        // nobody at the screen.
        if (mainForm_ != nullptr)
            mainForm_->CloseProgram();
        return;
    }
    // In the ShutDown state the form stops counting, logging and reading, though the timer keeps
    // running.
    if (pipeLost_.Get() == PipeLostState::ShutDown)
        return;
    ThreadCountLabel->setText(QString::number(GetQvmClientCount()));
    PumpQvmServerLog([this](const std::string& line) { ServerRichEdit->appendPlainText(QString::fromStdString(line)); },
                     ServerLinesPerClient);
    // Reading here makes answers appear without a press of Read. Each call takes at most one
    // message, so several waiting ones come out over as many ticks.
    Read1Click();
    Read2Click();
}

void TPipeTestForm::Timer4Timer()
{
    std::string line;
    // The limit spreads a long backlog over several ticks and keeps the form responsive. It is
    // tested before GetLine, so no line is fetched without being shown; a negative result ends the
    // loop early.
    for (int i = 0; i < DiagnosticLinesPerTick && DiagnosticLog().GetLine(line) >= 0; ++i)
        RichEdit1->appendPlainText(QString::fromStdString(line));
}

} // namespace quandrix
