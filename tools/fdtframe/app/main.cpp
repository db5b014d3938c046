// fdtframe-app: a small frame application for the DTM Osmarel. Without --run it shows its window
// until it is closed; with --run it goes through the steps once and ends (exit code 0 when every
// step succeeded, 1 otherwise, 2 for a wrong command line).
#include "platform/com/qt/QtApartment.h"
#include "tools/fdtframe/app/FrameAppCore.h"
#include "tools/fdtframe/app/FrameAppTexts.h"
#include "tools/fdtframe/app/FrameWindow.h"
#include "tools/fdtframe/app/FunctionList.h"

#include "BuiltPaths.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fdtframe::app::FrameAppCore;

constexpr const char* Usage =
    "usage: fdtframe-app [--run] [--offscreen] [--station HOST:PORT] [--project FILE] [--new]\n"
    "                    [--screenshots DIR] [--install-dir DIR] [--log FILE] [--bus-parameter ID=VALUE]...\n"
    "                    [--read ADDRESS:SLOT:INDEX]... [--write ADDRESS:SLOT:INDEX=HEX]...\n"
    "                    [--scan] [--live-list FIRST:LAST]\n"
    "  --run              go through the steps once and end\n"
    "  --offscreen        no display (Qt's offscreen platform)\n"
    "  --station H:P      the head station the driver connects to; then the DTM goes online\n"
    "  --project FILE     the project (the DTM's data set): loaded when it exists, saved at the end\n"
    "  --new              start a new data set even when the project file exists\n"
    "  --screenshots DIR  a PNG of each control's window into DIR\n"
    "  --install-dir DIR  where the DTM library is installed (default below $XDG_DATA_HOME)\n"
    "  --log FILE         the steps also into FILE\n"
    "  --bus-parameter ID=VALUE  with --run: a bus parameter entered (the configuration control open),\n"
    "                     then the edits applied; each parameter's value is printed at the start\n"
    "  --read A:S:I, --write A:S:I=HEX  with --run: DP-V1 requests through the DTM's channel\n"
    "  --scan             with --run, online: a scan of the bus through the DTM's channel; each slave\n"
    "                     found becomes a child below the channel\n"
    "  --live-list F:L    with --run, online: the live list of the addresses F..L in the live-list\n"
    "                     control, its stations printed\n";

struct Options {
    bool run = false;
    bool offscreen = false;
    bool fresh = false;
    bool scan = false;
    // The live list's first and last address; none when the first is negative.
    int liveListFirst = -1;
    int liveListLast = -1;
    std::string host;
    int port = 0;
    fs::path project;
    fs::path screenshots;
    fs::path installDir;
    fs::path log;
    std::vector<std::pair<long, std::string>> busParameters;
    // DP-V1 requests in the order given: bus address, slot, index and, for a write, the bytes.
    struct Record {
        int address = 0;
        int slot = 0;
        int index = 0;
        bool write = false;
        std::string bytes;
    };
    std::vector<Record> records;
};

// A decimal number of up to five digits.
bool parseNumber(const std::string& text, int& number)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    number = std::stoi(text);
    return true;
}

bool parsePort(const std::string& text, int& port)
{
    return parseNumber(text, port) && port > 0 && port < 65536;
}

// "ADDRESS:SLOT:INDEX", each a number up to 255 (a bus address up to 126).
bool parseRecord(const std::string& text, Options::Record& record)
{
    const auto first = text.find(':');
    const auto second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos)
        return false;
    return parseNumber(text.substr(0, first), record.address) && record.address <= 126 &&
           parseNumber(text.substr(first + 1, second - first - 1), record.slot) && record.slot <= 255 &&
           parseNumber(text.substr(second + 1), record.index) && record.index <= 255;
}

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--run")
            options.run = true;
        else if (arg == "--offscreen")
            options.offscreen = true;
        else if (arg == "--new")
            options.fresh = true;
        else if (arg == "--scan")
            options.scan = true;
        else if (arg == "--live-list" && hasValue) {
            const std::string value = argv[++i];
            const auto colon = value.find(':');
            if (colon == std::string::npos || !parseNumber(value.substr(0, colon), options.liveListFirst) ||
                !parseNumber(value.substr(colon + 1), options.liveListLast) || options.liveListFirst > 126 ||
                options.liveListLast > 126 || options.liveListFirst > options.liveListLast)
                return false;
        }
        else if (arg == "--station" && hasValue) {
            const std::string value = argv[++i];
            const auto colon = value.rfind(':');
            if (colon == std::string::npos || colon == 0 || !parsePort(value.substr(colon + 1), options.port))
                return false;
            options.host = value.substr(0, colon);
        } else if (arg == "--project" && hasValue)
            options.project = argv[++i];
        else if (arg == "--screenshots" && hasValue)
            options.screenshots = argv[++i];
        else if (arg == "--install-dir" && hasValue)
            options.installDir = argv[++i];
        else if (arg == "--log" && hasValue)
            options.log = argv[++i];
        else if (arg == "--bus-parameter" && hasValue) {
            const std::string value = argv[++i];
            const auto equals = value.find('=');
            int id = 0;
            if (equals == std::string::npos || !parseNumber(value.substr(0, equals), id))
                return false;
            options.busParameters.emplace_back(id, value.substr(equals + 1));
        } else if (arg == "--read" && hasValue) {
            Options::Record record;
            if (!parseRecord(argv[++i], record))
                return false;
            options.records.push_back(record);
        } else if (arg == "--write" && hasValue) {
            const std::string value = argv[++i];
            const auto equals = value.find('=');
            Options::Record record;
            record.write = true;
            if (equals == std::string::npos || !parseRecord(value.substr(0, equals), record))
                return false;
            record.bytes = value.substr(equals + 1);
            options.records.push_back(record);
        }
        else
            return false;
    }
    return true;
}

fs::path defaultInstallDir()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/')
        return fs::path(data) / "VELDQUARN" / "fdtframe-app";
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr ? home : ".") / ".local" / "share" / "VELDQUARN" / "fdtframe-app";
}

fdtframe::app::Installation builtInstallation(const Options& options)
{
    fdtframe::app::Installation installation;
    installation.folder = options.installDir.empty() ? defaultInstallDir() : options.installDir;
    installation.library = ZX_OSMAREL;
    installation.satellite = ZX_FDT_SATELLITE;
    installation.settings = ZX_OSMAREL_SETTINGS;
    for (const char* module : {ZX_CONTROL_MODULES})
        installation.controlModules.emplace_back(module);
    installation.hostFolder = ZX_QVM_HOST_DIR;
    installation.driverProgram = ZX_QUANDRIX;
    installation.stationAddress = options.host;
    installation.stationPort = options.port;
    return installation;
}

// Ends the program at once with 1, the output written, without running the exit handlers: they
// would join worker threads a DTM left running.
[[noreturn]] void endNow(std::ofstream& log)
{
    std::cout.flush();
    if (log.is_open())
        log.flush();
    std::_Exit(1);
}

// Releases the DTM and, when it refused its release, ends the program at once: a DTM that was not
// released keeps worker threads that would hold the program's end forever.
void endReleased(FrameAppCore& core, std::ofstream& log)
{
    if (!core.release())
        endNow(log);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fputs(Usage, stderr);
        return 2;
    }
    if (options.offscreen)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    com::QtApartment apartment;
    if (FAILED(apartment.result())) {
        std::fputs("fdtframe-app: the GUI thread cannot enter its apartment\n", stderr);
        return 1;
    }

    std::ofstream log;
    if (!options.log.empty()) {
        log.open(options.log, std::ios::app);
        if (!log) {
            std::fprintf(stderr, "fdtframe-app: %s cannot be written\n", options.log.c_str());
            return 2;
        }
    }
    bool ok = true;
    int exitCode = 0;
    // The window, once it is made: it shows the steps that fail.
    fdtframe::app::FrameWindow* shownIn = nullptr;
    const auto step = [&](const std::string& line) {
        if (line.find(": failed") != std::string::npos)
            ok = false;
        std::cout << "step " << line << std::endl;
        if (log.is_open())
            log << "step " << line << std::endl;
        if (shownIn != nullptr)
            shownIn->showStep(line);
    };
    {
        FrameAppCore core(fs::path(ZX_DOCUMENT_SCHEMAS).u16string(), step);
        std::error_code error;
        const bool load = !options.project.empty() && !options.fresh && fs::exists(options.project, error);
        if (!core.install(builtInstallation(options)) || !core.start(load ? options.project : fs::path()) ||
            !core.allowPrivateDialogs()) {
            // A DTM that failed to start (its project not loaded after its device had opened the
            // driver's pipe) keeps its device's worker threads: its release sequence, which ends
            // them, runs only for a frame it accepted.
            core.release();
            endNow(log);
        }
        for (const auto& [id, value] : options.busParameters)
            step("bus parameter " + std::to_string(id) + " is " + core.busParameter(id) + ": ok");

        // A run that no user answers prints the DTM's messages only.
        fdtframe::app::FrameWindow window(core, options.project, !options.run);
        shownIn = &window;
        std::vector<fdtframe::app::FunctionEntry> functions;
        // The menu from the DTM's functions, asked again whenever the DTM's state changed.
        const auto readFunctions = [&] {
            functions = fdtframe::app::FunctionEntries(core.functions());
            for (const fdtframe::app::FunctionEntry& function : functions)
                step("function " + function.name + (function.hidden ? " (hidden)" : "") +
                     (function.enabled ? "" : " (disabled)") + ": ok");
            window.setFunctions(functions);
        };
        // Every function the menu offers that has a control, as a user would open them one by one.
        std::vector<long> opened;
        const auto openOffered = [&] {
            for (const fdtframe::app::FunctionEntry& function : functions) {
                if (function.hidden || !function.enabled ||
                    std::find(opened.begin(), opened.end(), function.id) != opened.end())
                    continue;
                std::string progId;
                if (!window.openFunction(function.id, &progId))
                    continue;
                opened.push_back(function.id);
                QApplication::processEvents();
                step("tab " + window.tabTitles().value(window.tabTitles().size() - 1).toStdString() + ": ok");
                if (!options.screenshots.empty()) {
                    fs::create_directories(options.screenshots, error);
                    const fs::path file = options.screenshots / (progId + ".png");
                    std::string reason;
                    const bool saved = window.screenshot(progId, file, &reason);
                    step("screenshot " + file.string() + (saved ? ": ok" : ": failed (" + reason + ")"));
                }
            }
        };
        readFunctions();
        window.show();
        // Offline first: some controls are offered only without communication.
        if (options.run)
            openOffered();
        if (!options.host.empty()) {
            core.setCommunication();
            readFunctions();
        }
        if (options.run) {
            openOffered();
            // The configuration control is open and holds the data set's lock.
            for (const auto& [id, value] : options.busParameters)
                core.setBusParameter(id, value);
            if (!options.busParameters.empty())
                core.applyBusParameters();
            if (options.scan && !options.host.empty())
                core.addChildren(core.scanTopology());
            core.topology();
            if (options.liveListFirst >= 0 && !options.host.empty())
                window.liveList(options.liveListFirst, options.liveListLast);
            // DP-V1 through the DTM's channel, one connection per request.
            for (const Options::Record& record : options.records) {
                if (!core.connectSlave(record.address))
                    continue;
                std::string bytes;
                if (record.write)
                    core.writeRecord(record.slot, record.index, record.bytes);
                else
                    core.readRecord(record.slot, record.index, bytes);
                core.disconnectSlave();
            }
        } else {
            exitCode = QApplication::exec();
        }
        if (!options.project.empty())
            core.saveProject(options.project);
        if (options.run)
            step("status bar \"" + window.statusText().toStdString() + "\": ok");
        window.closeControls();
        shownIn = nullptr;
        endReleased(core, log);
    }
    return ok ? exitCode : 1;
}
