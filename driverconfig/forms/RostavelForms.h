#pragma once
// Rostavel's start-up: the discovery window (hidden) and the configuration form for the configuration
// file named on the command line.
#include <QStringList>

#include <memory>

namespace moduleupdater {
class TMainForm_Discovery;
}

namespace rostavel {

class TZD_IntfForm;

struct RostavelForms {
    RostavelForms();
    ~RostavelForms();
    RostavelForms(RostavelForms&&) noexcept;

    std::unique_ptr<moduleupdater::TMainForm_Discovery> discovery;
    std::unique_ptr<TZD_IntfForm> form; // declared last: it refers to the discovery window
};

// Creates the windows for the arguments (without the program name); the form is not shown yet.
RostavelForms CreateRostavelForms(const QStringList& arguments);

} // namespace rostavel
