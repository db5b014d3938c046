/*
 * Creates the tool's two forms from the program's arguments. The configuration form gets the
 * file's path and a plain pointer to the discovery form, so the discovery form is made first and
 * must outlive it.
 */
#include "driverconfig/forms/RostavelForms.h"

#include "driverconfig/core/CommandLine.h"
#include "driverconfig/forms/TZD_IntfForm.h"
#include "moduleupdater/discoveryforms/TMainForm_Discovery.h"

#include <string>
#include <vector>

namespace rostavel {

RostavelForms::RostavelForms() = default;
RostavelForms::~RostavelForms()
{
    // The configuration form goes first, while the discovery form it points to still exists.
    form.reset();
}
RostavelForms::RostavelForms(RostavelForms&&) noexcept = default;

RostavelForms CreateRostavelForms(const QStringList& arguments)
{
    std::vector<std::string> texts;
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit().toStdString());
    RostavelForms forms;
    forms.discovery = std::make_unique<moduleupdater::TMainForm_Discovery>();
    forms.form = std::make_unique<TZD_IntfForm>(std::filesystem::path(ConfigFilePath(texts)), forms.discovery.get());
    return forms;
}

} // namespace rostavel
