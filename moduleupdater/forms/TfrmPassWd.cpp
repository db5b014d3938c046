/*
 * Carries a typed password from the edit field to the caller in two steps. Confirming copies the
 * field into a member and accepts the dialog; TakePassword then hands that copy out and empties
 * both places. Called before any confirmation, it returns an empty string and still clears the
 * field.
 */
#include "moduleupdater/forms/TfrmPassWd.h"

#include "moduleupdater/forms/UpdaterFormTexts.h"
#include "platform/ui/NamedWidgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace moduleupdater {

using ui::Q;

namespace {

// Overwrites the bytes before the text lets go of them.
void Wipe(std::string& text)
{
    // The overwrite has to come first: clear() only sets the length to zero and need not touch the
    // characters.
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}
} // namespace

TfrmPassWd::TfrmPassWd(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmPassWd"));
    setWindowTitle(Q(texts::PasswordCaption));
    Label1 = new QLabel(Q(texts::PasswordLabel), this);
    edPasswd = new QLineEdit(this);
    edPasswd->setObjectName(QStringLiteral("edPasswd"));
    edPasswd->setMaxLength(texts::PasswordLength);
    edPasswd->setEchoMode(QLineEdit::Password);
    btnOk = new QPushButton(Q(texts::PasswordOk), this);
    btnOk->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(edPasswd);
    layout->addWidget(btnOk, 0, Qt::AlignCenter);
    connect(btnOk, &QPushButton::clicked, this, &TfrmPassWd::btnOkClick);
}

void TfrmPassWd::btnOkClick()
{
    Wipe(password_);
    // The limit counts UTF-16 units, while the result is UTF-8, so 16 letters such as ä give 32
    // bytes.
    password_ = edPasswd->text().left(texts::PasswordLength).toStdString();
    accept();
}

std::string TfrmPassWd::TakePassword()
{
    std::string taken = std::move(password_);
    // A moved-from string has an unspecified value, so this makes sure the member ends up empty.
    Wipe(password_);
    edPasswd->clear();
    return taken;
}

} // namespace moduleupdater
