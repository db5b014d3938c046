// The six exports of libTamberon.so: the discovery window as a device picker, its simulation modes,
// the library's version and the release of the buffers it hands out.
#include "discovery/library/Tamberon.h"

#include "discovery/forms/DiscoveryTexts.h"
#include "discovery/forms/TMainForm_Discovery.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

using discovery::ZanDrolixAddressInfo;

namespace {

constexpr int kNoWindow = -1;
constexpr int kInvalidArgument = -2;
constexpr int kUnknownSimulation = -11;
constexpr std::size_t kVersionTextSize = 32;

struct LibraryState {
    std::unique_ptr<discovery::TMainForm_Discovery> window;
    QPointer<QWidget> owner;
    int simulationMode = 0;
};

LibraryState& state()
{
    static LibraryState library;
    return library;
}

// The window lives on the host's GUI thread: only there can it be made, shown or destroyed.
bool onGuiThread()
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    return application && QThread::currentThread() == application->thread();
}

ZanDrolixAddressInfo* allocateRecords(std::size_t count)
{
    return static_cast<ZanDrolixAddressInfo*>(std::calloc(count, sizeof(ZanDrolixAddressInfo)));
}

void setAddress(ZanDrolixAddressInfo& record, const char* address)
{
    std::snprintf(record.Address, sizeof record.Address, "%s", address);
}

int simulatedSelection(int mode, int kind, ZanDrolixAddressInfo** out)
{
    struct Simulated {
        const char* address;
        std::uint16_t ports[3]; // by port kind 0, 1, 2
    };
    static const Simulated one[] = { { "192.168.1.2", { 80, 38890, 38888 } } };
    static const Simulated three[] = {
        { "10.0.0.100", { 8080, 38890, 38888 } },
        { "10.0.0.101", { 8081, 38891, 38889 } },
        { "10.0.0.102", { 8082, 38892, 38890 } },
    };
    if (mode == 1)
        return 0;
    if (mode != 2 && mode != 3)
        return kUnknownSimulation;
    if (!out)
        return kInvalidArgument;
    const Simulated* records = mode == 2 ? one : three;
    const std::size_t count = mode == 2 ? 1 : 3;
    ZanDrolixAddressInfo* array = allocateRecords(count);
    if (!array)
        return kNoWindow;
    for (std::size_t i = 0; i < count; ++i) {
        setAddress(array[i], records[i].address);
        // A kind outside 0..2 leaves the port 0.
        array[i].Port = kind >= 0 && kind <= 2 ? records[i].ports[kind] : 0;
    }
    *out = array;
    return static_cast<int>(count);
}

int select(int kind, ZanDrolixAddressInfo** out, bool several)
{
    LibraryState& library = state();
    if (library.simulationMode != 0)
        return simulatedSelection(library.simulationMode, kind, out);
    discovery::TMainForm_Discovery* window = library.window.get();
    if (!window || !onGuiThread() || window->isVisible())
        return kNoWindow;
    if (!out)
        return kInvalidArgument;
    try {
        window->ShowSelectionPanel(true);
        window->SetMultiSelect(several);
        window->ShowSelectionPanel(true);
        window->SetPortKind(kind);
        if (library.owner) {
            const QRect area = library.owner->window()->frameGeometry();
            window->adjustSize();
            window->move(area.center() - window->rect().center());
        }
        // Through the process's dialog hook, as every other dialog of the host program runs.
        if (ui::Prompt(*window) != QDialog::Accepted)
            return 0;
        const auto& picked = window->SelectedDevices();
        if (picked.empty())
            return 0;
        ZanDrolixAddressInfo* array = allocateRecords(picked.size());
        if (!array)
            return 0;
        std::memcpy(array, picked.data(), picked.size() * sizeof(ZanDrolixAddressInfo));
        *out = array;
        return static_cast<int>(picked.size());
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int DiscoverInitialize(void* owner, int mode)
{
    LibraryState& library = state();
    library.simulationMode = mode;
    DiscoverDeinitialize();
    // The picking calls of a simulation never look at the window; without one nothing goes on the
    // network, not even the sockets' test datagrams.
    if (mode != 0)
        return 0;
    if (!onGuiThread())
        return kNoWindow;
    try {
        library.owner = static_cast<QWidget*>(owner);
        library.window = std::make_unique<discovery::TMainForm_Discovery>(discovery::DiscoveryBuild::Library);
        return 0;
    } catch (const std::exception&) {
        library.window.reset();
        return kNoWindow;
    }
}

__attribute__((visibility("default"))) int DiscoverDeinitialize(void)
{
    LibraryState& library = state();
    if (!library.window)
        return 0;
    int result = 0;
    if (!onGuiThread()) {
        // Destroying Qt widgets off their thread is not possible; the window is given up instead.
        static_cast<void>(library.window.release());
        result = kNoWindow;
    }
    library.window.reset();
    library.owner.clear();
    return result;
}

__attribute__((visibility("default"))) int DiscoverSelectOne(int kind, ZanDrolixAddressInfo** out)
{
    return select(kind, out, false);
}

__attribute__((visibility("default"))) int DiscoverSelectMore(int kind, ZanDrolixAddressInfo** out)
{
    return select(kind, out, true);
}

__attribute__((visibility("default"))) int DiscoverVersion(char** out)
{
    if (!out)
        return -1;
    auto* text = static_cast<char*>(std::calloc(kVersionTextSize, 1));
    if (!text)
        return -1;
    const unsigned* version = discovery::texts::kLibraryVersion;
    std::snprintf(text, kVersionTextSize, "V%u.%u.%u", version[0], version[1], version[2]);
    *out = text;
    return 0;
}

__attribute__((visibility("default"))) void DiscoverDeleteBuffer(void** first, void** second)
{
    for (void** buffer : { first, second }) {
        if (buffer) {
            std::free(*buffer);
            *buffer = nullptr;
        }
    }
}

} // extern "C"
