#pragma once
// The pipe test form, a service tool: two test clients that send commands of the QVM command language
// to a pipe server by name and show the answers, the server's log and the driver's diagnostic log.
// Its Timer1 is also the driver's watch: once the command client's pipe is lost it closes the main
// form, which ends the program. Created hidden; the traffic log viewer shows it.
#include "driver/core/PipeLostState.h"
#include "driver/forms/PipeTestClient.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace quandrix {

class TMainAppForm;

class TPipeTestForm : public QWidget {
    Q_OBJECT
public:
    explicit TPipeTestForm(PipeLostState& pipeLost = ProcessPipeLostState(), QWidget* parent = nullptr);
    ~TPipeTestForm() override;

    void SetMainForm(TMainAppForm* form) { mainForm_ = form; }
    // How long a transaction waits for its answer.
    void SetTransactionWait(std::uint32_t waitMs) { transactionWaitMs_ = waitMs; }
    PipeTestClient& Client(int number) { return clients_.at(number - 1); }

    QGroupBox* GroupClient1;
    QLineEdit* Client1PipeNameEdit;
    QPushButton* InitClient1Button;
    QPushButton* Transaction1;
    QPushButton* Send1;
    QPushButton* Read1;
    QLineEdit* Send1Edit;
    QComboBox* Preset1ComboBox;
    QCheckBox* PeriodicSend1CheckBox;
    QLineEdit* PeriodicTime1Edit;
    QPlainTextEdit* Client1RichEdit;

    QGroupBox* GroupClient2;
    QLineEdit* Client2PipeNameEdit;
    QPushButton* InitClient2Button;
    QPushButton* Transaction2;
    QPushButton* Send2;
    QPushButton* Read2;
    QLineEdit* Send2Edit;
    QComboBox* Preset2ComboBox;
    QCheckBox* PeriodicSend2CheckBox;
    QLineEdit* PeriodicTime2Edit;
    QPlainTextEdit* Client2RichEdit;

    QGroupBox* GroupServer;
    QLabel* ThreadCountLabel;
    QPlainTextEdit* ServerRichEdit;
    QPushButton* ClearLogButton;
    QPushButton* SaveLogButton;

    QPlainTextEdit* RichEdit1;

    QTimer* Timer1;
    QTimer* Timer2;
    QTimer* Timer3;
    QTimer* Timer4;
    QFileDialog* SaveDialog1;

public slots:
    void InitClient1ButtonClick();
    void InitClient2ButtonClick();
    void Send1Click();
    void Send2Click();
    void Read1Click();
    void Read2Click();
    void Transaction1Click();
    void Transaction2Click();
    void Preset1ComboBoxChange();
    void Preset2ComboBoxChange();
    void PeriodicSend1CheckBoxClick();
    void PeriodicSend2CheckBoxClick();
    void ClearLogButtonClick();
    void SaveLogButtonClick();
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void Timer4Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct ClientControls {
        QLineEdit* pipeName;
        QLineEdit* sendEdit;
        QComboBox* presets;
        QCheckBox* periodic;
        QLineEdit* period;
        QPlainTextEdit* log;
        QTimer* timer;
    };

    QGroupBox* BuildClientGroup(int number);
    void FormCreate();
    void InitClient(int number);
    void Send(int number);
    void Read(int number);
    void Transaction(int number);
    void PresetChange(int number);
    void PeriodicSendClick(int number);

    PipeLostState& pipeLost_;
    TMainAppForm* mainForm_ = nullptr;
    std::uint32_t transactionWaitMs_;
    std::array<PipeTestClient, 2> clients_;
    std::array<ClientControls, 2> controls_{};
};

} // namespace quandrix
