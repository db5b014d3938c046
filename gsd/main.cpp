// Wendelor: converts the GSD file of a PROFIBUS PA device into a GSD file for PROFIBUS DP. Its only
// entry point is the converter window.
#include "gsd/GsdTexts.h"
#include "gsd/TWendelorerForm.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(wendelor::kFormCaption));
    try {
        wendelor::TWendelorerForm form;
        form.show();
        return app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QString::fromUtf8(wendelor::kFormCaption), QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
