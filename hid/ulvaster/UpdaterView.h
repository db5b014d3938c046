#pragma once
// What the update procedure shows and asks while it runs; the hidden main form implements it with
// widgets, tests with a recorder.
#include <optional>
#include <string>

namespace ulvaster {

class UpdaterView {
public:
    virtual ~UpdaterView() = default;
    virtual void setStatus(const std::string& text) = 0;
    virtual void showMessage(const std::string& text) = 0;
    // The chosen package file, or nothing when the user cancelled.
    virtual std::optional<std::string> choosePackage(const std::string& title) = 0;
    virtual void setUpdateButtonEnabled(bool enabled) = 0;
    virtual void progressShow(const std::string& caption) = 0;
    virtual void progressAdvance(double step) = 0;
    virtual void progressClose() = 0;
};

} // namespace ulvaster
