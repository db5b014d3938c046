/*
 * Holds one shared, replaceable set of prompt functions, built from the Qt dialogs at program
 * start and rebuilt on reset.
 */
#include "hid/ulvaster/Prompts.h"

#include "hid/ulvaster/UlvasterTexts.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace ulvaster {

namespace {

Prompts defaults()
{
    Prompts p;
    p.message = [](QWidget* parent, const QString& text) {
        QMessageBox::information(parent, QString::fromUtf8(kApplicationTitle), text);
    };
    p.openFile = [](QWidget* parent, const QString& title, const QString& filter) {
        QFileDialog dialog(parent, title, QCoreApplication::applicationDirPath(), filter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix("pkg");
        // Cancelling and accepting without a selection both give the empty text.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    p.runModal = [](QDialog& dialog) { dialog.exec(); };
    return p;
}

// Built during static initialisation, before main creates the application object; this works
// because the functions are only stored here and no widget is made until one is called.
Prompts current = defaults();

} // namespace

Prompts& prompts() { return current; }

void resetPrompts() { current = defaults(); }

} // namespace ulvaster
