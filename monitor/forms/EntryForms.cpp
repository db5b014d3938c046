/*
 * Connects the main window's Add and Edit to the entry dialogs and supplies the discovery binding
 * for them. InstallEntryForms registers two callbacks with TFormMain; each shows its dialog
 * through ui::Prompt and returns true only when it was accepted. OpenDiscovery takes its binding
 * from the replaceable factory or builds the default one.
 */
#include "monitor/forms/EntryForms.h"

#include "monitor/core/ZDHandler.h"
#include "monitor/forms/DiscoveryClass.h"
#include "monitor/forms/DesktopServices.h"
#include "monitor/forms/TFormMain.h"
#include "monitor/forms/TFormSelect.h"
#include "monitor/forms/TFormSelectMore.h"
#include "platform/ui/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <string>
#include <vector>

namespace monitor::forms {

namespace {

// Being function-local, the factory is constructed at first use, whichever of the setter and
// OpenDiscovery comes first.
DiscoveryFactory& Factory()
{
    static DiscoveryFactory factory;
    return factory;
}

} // namespace

void SetDiscoveryFactory(DiscoveryFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<DiscoveryClass> OpenDiscovery(QWidget* owner)
{
    std::unique_ptr<DiscoveryClass> discovery =
        Factory() ? Factory()(owner) : std::make_unique<DiscoveryClass>(owner);
    std::string error;
    // The unusable binding is destroyed on return, so callers have just a null pointer to check. A
    // factory must return an object, as it is used here without a null test.
    if (discovery->GetError(error)) {
        ShowError(owner, error);
        return nullptr;
    }
    return discovery;
}

void InstallEntryForms()
{
    TFormMain::SetEntryForms(
        [](QWidget* owner, std::vector<DeviceEntryInput>& devices) {
            // The add form needs the main window's handler; an owner of another class, or one
            // without a handler, ends the add with no dialog.
            auto* main = qobject_cast<TFormMain*>(owner);
            if (!main || !main->Handler())
                return false;
            TFormSelectMore form(owner, *main->Handler());
            if (ui::Prompt(form) != QDialog::Accepted)
                return false;
            for (int index = 0; index < form.RowCount(); ++index) {
                ZanDrolixConfigStruct entry;
                // Rows that GetRow does not deliver are skipped, so an accepted form can add fewer
                // devices than it has rows.
                if (!form.GetRow(index, entry))
                    continue;
                // The port becomes text here, 80 turning into "80", because DeviceEntryInput
                // carries it as the edit field does.
                devices.push_back({entry.address, std::to_string(entry.port), entry.userName, entry.password,
                                   entry.ignoreSystemWarnings});
            }
            return true;
        },
        [](QWidget* owner, DeviceEntryInput& device) {
            TFormSelect form(owner);
            form.EditAddress->setText(QString::fromStdString(device.address));
            form.EditPortNumber->setText(QString::fromStdString(device.port));
            form.EditUserName->setEditText(QString::fromStdString(device.user));
            form.EditPassword->setText(QString::fromStdString(device.password));
            form.CheckBoxIgnoreWarnings->setChecked(device.ignoreSystemWarnings);
            if (ui::Prompt(form) != QDialog::Accepted)
                return false;
            // Written back only after acceptance, so a cancelled edit leaves the device as it was.
            device.address = form.EditAddress->text().toStdString();
            device.port = form.EditPortNumber->text().toStdString();
            device.user = form.EditUserName->currentText().toStdString();
            device.password = form.EditPassword->text().toStdString();
            device.ignoreSystemWarnings = form.CheckBoxIgnoreWarnings->isChecked();
            return true;
        });
}

} // namespace monitor::forms
