// Rostavel run by a scripted user, offscreen:
//   rostavel-demo FILE
// The tool starts with -qvmcfgfile_"FILE" and shows what the file holds; the user types an address,
// a port that is too large ("Ok" refuses it), then the port in hexadecimal, a network, a time-out and
// a login, and presses "Ok". The driver's own reading of the file is then printed. The exit code is
// 0 when the driver reads back every value entered, including the password (which is never printed).
#include "driverconfig/forms/RostavelForms.h"
#include "driverconfig/forms/TZD_IntfForm.h"
#include "platform/ui/Prompt.h"

#include "driver/common/DriverConfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string S(const QString& text)
{
    return text.toUtf8().toStdString();
}

void PrintShown(const rostavel::TZD_IntfForm& form)
{
    std::printf("shown: address \"%s\", port \"%s\", %s, time-out %d s, login %s as %s\n", S(form.IPNrEdit->text()).c_str(),
                S(form.PortNrEdit->text()).c_str(), S(form.NetworkNrComboBox->currentText()).c_str(),
                form.MasterTimeoutUpDown->value(), form.UsePasswordCheckBox->isChecked() ? "on" : "off",
                S(form.UserNameComboBox->currentText()).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc != 2) {
        std::fprintf(stderr, "usage: rostavel-demo FILE\n");
        return 2;
    }
    const std::string path = argv[1];
    QApplication application(argc, argv);
    ui::SetPromptFunction([](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            std::printf("message box \"%s\": %s\n", S(box->windowTitle()).c_str(), S(box->text()).c_str());
            return int(QMessageBox::Ok);
        }
        return int(QDialog::Rejected);
    });

    const rostavel::RostavelForms forms =
        rostavel::CreateRostavelForms({QStringLiteral("-qvmcfgfile_\"%1\"").arg(QString::fromLocal8Bit(path.c_str()))});
    rostavel::TZD_IntfForm& form = *forms.form;
    std::printf("window: %s\n", S(form.windowTitle()).c_str());
    form.show();
    PrintShown(form);

    const char* password = "demo pass";
    form.IPNrEdit->setText(QStringLiteral("10.0.0.100"));
    form.PortNrEdit->setText(QStringLiteral("65536"));
    form.NetworkNrComboBox->setCurrentIndex(1);
    form.MasterTimeoutUpDown->setValue(60);
    form.UsePasswordCheckBox->setChecked(true);
    form.UserNameComboBox->setCurrentIndex(1);
    form.PasswordEdit->setText(QString::fromUtf8(password));
    std::printf("Ok with port 65536\n");
    form.UpdateButton->click();
    form.PortNrEdit->setText(QStringLiteral("0x9000"));
    std::printf("Ok with port 0x9000\n");
    form.UpdateButton->click();
    if (form.isVisible()) {
        std::printf("the window stayed open: nothing saved\n");
        return 1;
    }

    const quandrix::DriverConfig driver(quandrix::LoadDriverConfig(path));
    const std::string ip = driver.GetIpNr().value_or("(none)");
    const std::string user = driver.GetUserName().value_or("(none)");
    const bool passwordMatches = driver.GetPassword() == password;
    std::printf("the driver reads: IpNr %s, PortNr %d, Networknr %d, ConnectTimeout %d, UsePassword %d, login \"%s\", "
                "password %s\n",
                ip.c_str(), driver.GetPortNr(), driver.GetNetworkNr(), driver.GetConnectTimeout(), driver.GetUsePassword(),
                user.c_str(), passwordMatches ? "as entered" : "DIFFERENT");
    const bool ok = ip == "10.0.0.100" && driver.GetPortNr() == 0x9000 && driver.GetNetworkNr() == 1 &&
                    driver.GetConnectTimeout() == 60 && driver.GetUsePassword() == 1 && user == "admin" && passwordMatches;
    return ok ? 0 : 1;
}
