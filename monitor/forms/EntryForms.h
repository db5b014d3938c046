#pragma once
// The entry forms of head stations (TFormSelectMore adds several, TFormSelect edits one) as the main
// window's Add and Edit, and the discovery library binding their discover buttons use.
#include <functional>
#include <memory>

class QWidget;

namespace monitor::forms {

class DiscoveryClass;

// How the discover buttons get their library binding (tests and demonstrations choose the library's
// folder and a simulation); an empty function brings the default back (the program's folder, mode 0).
using DiscoveryFactory = std::function<std::unique_ptr<DiscoveryClass>(void* owner)>;
void SetDiscoveryFactory(DiscoveryFactory factory);
// The binding for an entry form's discover button; null, after the library's error was shown, when
// the library cannot be used.
std::unique_ptr<DiscoveryClass> OpenDiscovery(QWidget* owner);

// Makes the main window's Add and Edit use the entry forms.
void InstallEntryForms();

} // namespace monitor::forms
