/*
 * Names the application and reports a start-up exception in a critical message box, both with the
 * same title text.
 */
#include "discovery/program/SivolantStart.h"

#include "discovery/forms/DiscoveryTexts.h"
#include "platform/ui/Prompt.h"

#include <QApplication>

namespace discovery {

void PrepareToolApplication() { QApplication::setApplicationName(QString::fromUtf8(texts::kToolName)); }

void ShowStartupError(const std::exception& error)
{
    // what() is decoded as local 8-bit text, the title as UTF-8.
    ui::ShowMessageBox(nullptr, QMessageBox::Critical, QString::fromUtf8(texts::kToolName),
                       QString::fromLocal8Bit(error.what()));
}

} // namespace discovery
