#include "tools/fdtframe/app/FrameWindow.h"

#include "implementation/uiframework/frame/IQtControlWindow.h"
#include "tools/fdtframe/app/FrameAppCore.h"

#include <QMenuBar>
#include <QPixmap>
#include <QTabWidget>

namespace fdtframe::app {

FrameWindow::FrameWindow(FrameAppCore& core, std::filesystem::path project)
    : core_(core), project_(std::move(project))
{
    setWindowTitle(QStringLiteral("Frame application - Osmarel"));
    QMenu* projectMenu = menuBar()->addMenu(QStringLiteral("&Project"));
    projectMenu->addAction(QStringLiteral("&Save"), this, &FrameWindow::OnSaveProject);
    projectMenu->addAction(QStringLiteral("&Quit"), this, &QWidget::close);
    functions_ = menuBar()->addMenu(QStringLiteral("&Functions"));
    tabs_ = new QTabWidget(this);
    setCentralWidget(tabs_);
    resize(1000, 700);
}

FrameWindow::~FrameWindow()
{
    closeControls();
}

void FrameWindow::setFunctions(const std::vector<FunctionEntry>& functions)
{
    functions_->clear();
    for (const FunctionEntry& function : functions) {
        if (function.hidden)
            continue;
        const long id = function.id;
        const std::string name = function.name;
        QAction* action = functions_->addAction(QString::fromStdString(name), this, [this, id, name] {
            if (!core_.controlOf(id).empty())
                openFunction(id);
            else
                core_.invokeFunction(id, name);
        });
        action->setEnabled(function.enabled);
    }
}

bool FrameWindow::openFunction(long functionId, std::string* progId)
{
    const std::string control = core_.controlOf(functionId);
    if (progId != nullptr)
        *progId = control;
    return !control.empty() && openControl(control, functionId);
}

FrameWindow::Opened* FrameWindow::find(const std::string& progId)
{
    for (Opened& opened : opened_)
        if (opened.progId == progId)
            return &opened;
    return nullptr;
}

bool FrameWindow::openControl(const std::string& progId, long functionId)
{
    if (Opened* opened = find(progId)) {
        tabs_->setCurrentWidget(opened->window);
        return true;
    }
    com::ComPtr<IDtmActiveXControl> control = core_.openControl(progId, functionId);
    if (!control)
        return false;
    com::ComPtr<IQtControlWindow> host;
    QWidget* window = nullptr;
    if (FAILED(control.as(host)) || FAILED(host->GetControlWindow(&window)) || window == nullptr) {
        core_.closeControl(progId, control);
        return false;
    }
    tabs_->addTab(window, QString::fromStdString(progId));
    tabs_->setCurrentWidget(window);
    opened_.push_back({progId, control, window});
    return true;
}

bool FrameWindow::screenshot(const std::string& progId, const std::filesystem::path& file)
{
    Opened* opened = find(progId);
    if (opened == nullptr)
        return false;
    tabs_->setCurrentWidget(opened->window);
    return grab().save(QString::fromStdString(file.string()), "PNG");
}

void FrameWindow::closeControls()
{
    // The tab gives the window back first: the control owns it and ends it with its release.
    for (Opened& opened : opened_) {
        const int index = tabs_->indexOf(opened.window);
        if (index >= 0)
            tabs_->removeTab(index);
        if (opened.window != nullptr)
            opened.window->setParent(nullptr);
        core_.closeControl(opened.progId, opened.control);
    }
    opened_.clear();
}

void FrameWindow::OnSaveProject()
{
    if (!project_.empty())
        core_.saveProject(project_);
}

} // namespace fdtframe::app
