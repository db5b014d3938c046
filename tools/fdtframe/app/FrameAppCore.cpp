/*
 * Drives one DTM through the life a frame application gives it: install and register, create and
 * load, communicate, scan, save, release. start() fills dtm_ and frame_, which the later calls use
 * without checking, so it comes first. Requests to a slave go through transact(), which pairs a
 * call on channel_ with the answer that arrives in communicationLog_; scan and release notices
 * arrive in the frame's own log instead. Outcomes go to report(), which writes a line and hands
 * the result back. environment_ and communicating_ remember what the DTM accepted, and release()
 * undoes just that.
 */
#include "tools/fdtframe/app/FrameAppCore.h"

#include "driver/common/DriverConfig.h"
#include "implementation/dtm/typelib/OsmarelInterfaces.h"
#include "platform/com/Apartment.h"
#include "platform/com/BstrT.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Persist.h"
#include "platform/com/StreamBytes.h"
#include "platform/fdt/FdtIds.h"
#include "platform/fdt/IDtmDocuments.h"
#include "platform/win32/RegistryKey.h"
#include "platform/win32/Utf16.h"
#include "platform/win32/Win32Error.h"
#include "platform/fdt/IDtmChannel.h"
#include "platform/fdt/IFdtChannelTopology.h"
#include "platform/vcl/AtomicFile.h"
#include "tools/fdtframe/CommunicationEvents.h"
#include "tools/fdtframe/FakeCommunication.h"
#include "tools/fdtframe/app/FrameAppTexts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <utility>

namespace fdtframe::app {

namespace {

namespace fs = std::filesystem;

// Where long has 64 bits, a negative HRESULT is sign-extended; the mask cuts it back to eight
// digits, so E_FAIL reads 0x80004005. With "0x" and the terminator that is 11 characters, within
// the buffer.
std::string hex(long hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr) & 0xFFFFFFFFul);
    return text;
}

// Installs a file beside an older copy: the older one is replaced whole, keeping its permissions; a
// new one gets the built file's, so the library stays executable. False with the reason when it cannot.
bool installFile(const fs::path& from, const fs::path& to, std::string& reason)
{
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    if (error) {
        reason = to.parent_path().string() + ": " + error.message();
        return false;
    }
    return vcl::CopyFileAtomically(from, to, &reason);
}

// Installs the files the DTM reads beside its library (language files, help, images) from beside the
// built library; false with the reason when it cannot.
bool installShippedFiles(const fs::path& builtLibrary, const fs::path& folder, std::string& reason)
{
    for (const char* shipped : {"NLS", "Help", "Images"}) {
        // The three folders must exist beside the built library: a missing one sets the error when
        // the iterator is constructed, the loop is skipped and the install fails with that folder
        // in the reason.
        const fs::path source = builtLibrary.parent_path() / shipped;
        std::error_code error;
        for (fs::recursive_directory_iterator entry(source, error), end; !error && entry != end; entry.increment(error)) {
            const fs::path installed = folder / shipped / entry->path().lexically_relative(source);
            if (entry->is_directory(error))
                fs::create_directories(installed, error);
            else if (!error && !installFile(entry->path(), installed, reason))
                return false;
        }
        if (error) {
            reason = source.string() + ": " + error.message();
            return false;
        }
    }
    return true;
}

_bstr_t functionCall(long functionId)
{
    return _bstr_t::fromUtf8(FunctionCallStart + std::to_string(functionId) + FunctionCallEnd);
}

// The value of an attribute of an answer document ("" when it has none).
std::string attributeOf(const std::string& text, const std::string& name)
{
    for (const char quote : {'"', '\''}) {
        // The leading space makes the name match whole: asking for "address" does not find
        // busAddress, and a prefixed fdt:busAddress is not found as busAddress either. For
        // errorCode="5" the key is 12 characters long, so the value starts 12 after the match and
        // runs to the next quote of the same kind.
        const std::string key = " " + name + "=" + quote;
        const auto at = text.find(key);
        if (at == std::string::npos)
            continue;
        const auto begin = at + key.size();
        const auto end = text.find(quote, begin);
        return end == std::string::npos ? std::string() : text.substr(begin, end - begin);
    }
    return {};
}

std::string number(int value)
{
    return std::to_string(value);
}

// A text of the DTM's as part of one step's line.
std::string oneLine(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

} // namespace

FrameAppCore::FrameAppCore(std::u16string schemaPath, StepLog log)
    : schemaPath_(std::move(schemaPath)), log_(std::move(log))
{
}

FrameAppCore::~FrameAppCore()
{
    // A start() that failed halfway still leaves dtm_ set, so the DTM is let go here when the
    // owner did not call release().
    if (dtm_)
        release();
    // A DTM that still holds the frame tells this core nothing more.
    if (frame_ != nullptr) {
        // Both callbacks capture this core, and the frame may outlive it. Only they are cleared;
        // the rest of the script is put back as it was.
        FrameScript script = frame_->script();
        script.onUserDialog = nullptr;
        script.onErrorMessage = nullptr;
        frame_->setScript(std::move(script));
    }
}

// Returns ok unchanged, so a caller can log and return in one statement. The reason is dropped on
// success, which lets callers pass hex(hr) without testing first: a failure reads "new data set:
// failed (0x80004005)".
bool FrameAppCore::report(const std::string& step, bool ok, const std::string& reason)
{
    if (log_)
        log_(step + (ok ? ": ok" : ": failed" + (reason.empty() ? std::string() : " (" + reason + ")")));
    return ok;
}

// A failed HRESULT wins and the answer is not looked at. Otherwise only VARIANT_TRUE (-1) passes;
// 0 and any other value, such as 1, are logged as "refused".
bool FrameAppCore::report(const std::string& step, long hr, VARIANT_BOOL answer)
{
    if (FAILED(hr))
        return report(step, false, hex(hr));
    return report(step, answer == VARIANT_TRUE, answer == VARIANT_TRUE ? std::string() : "refused");
}

// Called by the frame while a DTM call is under way, possibly before a window exists. The message
// is logged at once, then shown, or kept in earlierMessages_ until setMessageView() supplies a
// viewer. Title "A" and text "B" are logged as "A: B".
void FrameAppCore::userMessage(const std::u16string& document)
{
    UserMessage message = ReadUserMessage(document);
    report("DTM message \"" + oneLine(message.title.empty() ? message.text : message.title + ": " + message.text) + "\"",
           true);
    if (view_.message)
        view_.message(message);
    else
        earlierMessages_.push_back(std::move(message));
}

// Same route as userMessage(), with a queue of its own, so a view that handles only one of the two
// kinds leaves the other waiting.
void FrameAppCore::errorMessage(const std::u16string& text)
{
    std::string error = win32::utf16ToUtf8(text);
    report("DTM error \"" + oneLine(error) + "\"", true);
    if (view_.error)
        view_.error(error);
    else
        earlierErrors_.push_back(std::move(error));
}

void FrameAppCore::setMessageView(MessageView view)
{
    view_ = std::move(view);
    // exchange() empties the queue before the first message is shown, so a view that calls back
    // into setMessageView() does not get the same messages twice. Held messages go out before held
    // errors, whatever order they arrived in.
    if (view_.message)
        for (const UserMessage& message : std::exchange(earlierMessages_, {}))
            view_.message(message);
    if (view_.error)
        for (const std::string& error : std::exchange(earlierErrors_, {}))
            view_.error(error);
}

// Copies first, then registers, then writes the driver settings, and stops at the first failure
// without undoing earlier steps. The library is registered at its installed place, so its files
// must already lie beside it.
bool FrameAppCore::install(const Installation& installation)
{
    std::string reason;
    const fs::path library = installation.folder / LibraryFile;
    if (!installFile(installation.library, library, reason) ||
        !installFile(installation.settings, installation.folder / SettingsFile, reason) ||
        !installFile(installation.satellite, installation.folder / fdt::satelliteLibraryName, reason) ||
        !installShippedFiles(installation.library, installation.folder, reason))
        return report("install " + installation.folder.string(), false, reason);
    report("install " + installation.folder.string(), true);

    // Absolute paths are used here and for the host settings below, because a relative one would
    // depend on the working directory of whichever process reads it later.
    HRESULT hr = com::registerServerLibrary(fs::absolute(library).string());
    if (!report("register Osmarel", SUCCEEDED(hr), hex(hr)))
        return false;
    // Control modules are registered where they are; unlike the library they are not copied into
    // the installation folder.
    for (const fs::path& module : installation.controlModules) {
        hr = com::registerServerLibrary(fs::absolute(module).string());
        if (!report("register " + module.stem().string(), SUCCEEDED(hr), hex(hr)))
            return false;
    }
    // Without a station address there is nothing for the driver to reach, so the configuration
    // file and the host key are left untouched and the install counts as complete.
    if (installation.stationAddress.empty())
        return true;

    quandrix::StorageNode config;
    config.SetValue("IpNr", installation.stationAddress);
    config.SetIntValue("PortNr", installation.stationPort);
    config.SetIntValue("UsePassword", 0);
    config.SetIntValue("Networknr", 1);
    // The file is saved before the registry names it, so DriverConfigFile is not pointed at a
    // configuration that failed to be written.
    const fs::path configFile = fs::absolute(installation.folder / DriverConfigFile);
    if (!report("driver configuration " + configFile.string(), quandrix::SaveDriverConfig(config, configFile) == 0))
        return false;
    win32::RegistryKey key;
    // The chain stops at the first value that cannot be set; values set before it stay in the key.
    const bool registered =
        win32::RegistryKey::create(win32::Hive::LocalMachine, HostKey, key) == win32::ERROR_SUCCESS &&
        key.setString("Path", fs::absolute(installation.hostFolder).string()) == win32::ERROR_SUCCESS &&
        key.setString("DriverProgram", fs::absolute(installation.driverProgram).string()) == win32::ERROR_SUCCESS &&
        key.setString("DriverConfigFile", configFile.string()) == win32::ERROR_SUCCESS &&
        key.setString("ServerName", ServerName) == win32::ERROR_SUCCESS;
    return report("driver host settings", registered);
}

// Brings the DTM up in the order it needs: persistence first (InitNew for an empty project path,
// Load for a file), then the environment, then the device type for a new data set only, then the
// user. On failure dtm_ and frame_ keep what was made so far, and release() or the destructor
// cleans up.
bool FrameAppCore::start(const fs::path& project)
{
    FrameScript script;
    // The callbacks go in before the frame is created, so messages the DTM sends while loading are
    // caught too; they wait in the queues if no view is set yet.
    script.schemaPath = schemaPath_;
    // The frame's calls arrive on this thread, the core's and its window's.
    script.onUserDialog = [this](const std::u16string& document) { userMessage(document); };
    script.onErrorMessage = [this](const std::u16string& text) { errorMessage(text); };
    Frame::Made made = Frame::create(std::move(script));
    container_ = made.container;
    frame_ = made.frame;

    HRESULT hr = Frame::createDtm(DtmProgId, dtm_.put());
    if (!report("create Osmarel.DTMCore.1", SUCCEEDED(hr), hex(hr)))
        return false;
    // IPersistStreamInit wants exactly one of InitNew and Load, before the object is put to use,
    // hence the two branches.
    com::ComPtr<IPersistStreamInit> persist;
    hr = dtm_.as(persist);
    if (!report("IPersistStreamInit", SUCCEEDED(hr), hex(hr)))
        return false;
    if (project.empty()) {
        hr = persist->InitNew();
        if (!report("new data set", SUCCEEDED(hr), hex(hr)))
            return false;
    } else {
        std::ifstream in(project, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that did not open has its fail bit set and its end-of-file bit clear, which is
        // what this test catches.
        if (!in.good() && !in.eof())
            return report("load " + project.string(), false, "cannot be read");
        const com::ComPtr<IStream> stream = com::streamOf(bytes);
        if (!stream)
            return report("load " + project.string(), false, hex(E_OUTOFMEMORY));
        hr = persist->Load(stream.get());
        if (!report("load " + project.string(), SUCCEEDED(hr), hex(hr)))
            return false;
    }
    VARIANT_BOOL answer = VARIANT_FALSE;
    hr = frame_->environment(dtm_.get(), SystemTag, &answer);
    // Remembered because release() chooses its route by it: only a DTM that accepted the frame can
    // announce its release there.
    environment_ = SUCCEEDED(hr) && answer == VARIANT_TRUE;
    if (!report("environment", hr, answer))
        return false;
    if (project.empty()) {
        hr = dtm_->InitNew(_bstr_t(DeviceType).GetBSTR(), &answer);
        if (!report("device type", hr, answer))
            return false;
    }
    hr = dtm_->Config(_bstr_t(UserInformation).GetBSTR(), &answer);
    return report("user", hr, answer);
}

bool FrameAppCore::setCommunication()
{
    auto communication = com::makeObject<FakeCommunication>();
    VARIANT_BOOL answer = VARIANT_FALSE;
    const HRESULT hr = dtm_->SetCommunication(communication.get(), &answer);
    // Set only on a clear VARIANT_TRUE. release() reads it to decide whether communication has to
    // be prepared for release and taken back first.
    communicating_ = SUCCEEDED(hr) && answer == VARIANT_TRUE;
    return report("set communication", hr, answer);
}

bool FrameAppCore::allowPrivateDialogs()
{
    VARIANT_BOOL answer = VARIANT_FALSE;
    const HRESULT hr = frame_->privateDialogEnabled(dtm_.get(), &answer);
    return report("private dialogs allowed", hr, answer);
}

std::u16string FrameAppCore::functions()
{
    BSTR document = nullptr;
    const HRESULT hr = dtm_->GetFunctions(_bstr_t(OperationPhaseDocument).GetBSTR(), &document);
    // Attaching with false takes over the returned BSTR instead of copying it, so it is freed on
    // each way out. The same pattern is used for the other texts the DTM returns.
    _bstr_t text(document, false);
    report("functions", SUCCEEDED(hr), SUCCEEDED(hr) ? std::string() : "not offered, " + hex(hr));
    return SUCCEEDED(hr) ? text.str() : std::u16string();
}

// Empty when the DTM lacks the interface or names no control for the function; nothing is logged,
// so the caller decides what that means. The function call text is a temporary that lives until
// the end of the whole condition, long enough for the call.
std::string FrameAppCore::controlOf(long functionId)
{
    com::ComPtr<IDtmActiveXInformation> information;
    BSTR progId = nullptr;
    if (FAILED(dtm_.as(information)) || FAILED(information->GetActiveXProgId(functionCall(functionId).GetBSTR(), &progId)))
        return {};
    return _bstr_t(progId, false).toUtf8();
}

// Null when the control was refused, even if a pointer came back with the refusal; ComPtr then
// drops it. The invoke id is built from the ProgID alone, so opening the same control twice uses
// the same id.
com::ComPtr<IDtmActiveXControl> FrameAppCore::openControl(const std::string& progId, long functionId)
{
    com::ComPtr<IDtmActiveXControl> control;
    VARIANT_BOOL answer = VARIANT_FALSE;
    const std::u16string id = _bstr_t::fromUtf8(progId).str();
    const std::u16string invokeId = u"fdtframe-" + id;
    const HRESULT hr = Frame::openControl(id, invokeId, functionCall(functionId).str(), dtm_.get(), control.put(), &answer);
    if (!report("open " + progId, hr, answer))
        return nullptr;
    return control;
}

bool FrameAppCore::invokeFunction(long functionId, const std::string& name)
{
    VARIANT_BOOL answer = VARIANT_FALSE;
    _bstr_t invokeId = _bstr_t::fromUtf8("fdtframe-function-" + std::to_string(functionId));
    const HRESULT hr = dtm_->InvokeFunctionRequest(invokeId.GetBSTR(), functionCall(functionId).GetBSTR(), &answer);
    return report("invoke " + name, hr, answer);
}

// Only asks the control to prepare, and needs a non-null one. The caller still holds its reference
// and drops it afterwards.
bool FrameAppCore::closeControl(const std::string& progId, const com::ComPtr<IDtmActiveXControl>& control)
{
    VARIANT_BOOL answer = VARIANT_FALSE;
    const HRESULT hr = control->PrepareToRelease(&answer);
    return report("close " + progId, hr, answer);
}

bool FrameAppCore::setBusParameter(long id, const std::string& value)
{
    com::ComPtr<IBusParameterAdministration> administration;
    HRESULT hr = dtm_.as(administration);
    BSTR refusal = nullptr;
    if (SUCCEEDED(hr))
        hr = administration->SetBusParameterEngineeringValue(id, _bstr_t(value.c_str()).GetBSTR(), &refusal);
    const std::string reason = _bstr_t(refusal, false).toUtf8();
    const std::string step = "bus parameter " + std::to_string(id) + " = " + value;
    if (FAILED(hr))
        return report(step, false, hex(hr));
    // The DTM can refuse with a text or with a success code other than S_OK. S_OK with a text
    // counts as refused for that reason; S_FALSE without a text is logged as 0x00000001.
    return report(step, hr == S_OK && reason.empty(), reason.empty() ? hex(hr) : reason);
}

bool FrameAppCore::applyBusParameters()
{
    com::ComPtr<IBusParameterAdministration> administration;
    HRESULT hr = dtm_.as(administration);
    if (SUCCEEDED(hr))
        hr = administration->ApplyBusParameters();
    // S_FALSE is a refusal here but passes SUCCEEDED, so the result is compared with S_OK itself.
    return report("apply bus parameters", hr == S_OK, hr == S_FALSE ? "refused" : hex(hr));
}

std::string FrameAppCore::busParameter(long id)
{
    com::ComPtr<IBusParameterAdministration> administration;
    BSTR description = nullptr;
    if (FAILED(dtm_.as(administration)) || FAILED(administration->GetBusParameterDescription(id, &description)))
        return {};
    const std::string text = _bstr_t(description, false).toUtf8();
    // The control data carries the value as an attribute: value="...".
    const std::string key = "value=\"";
    const auto at = text.find(key);
    if (at == std::string::npos)
        return {};
    const auto end = text.find('"', at + key.size());
    // In value="42" at position 0, the key takes 7 characters and the closing quote is at 9, so 9
    // - 0 - 7 = 2 characters are taken: 42.
    return end == std::string::npos ? std::string() : text.substr(at + key.size(), end - at - key.size());
}

// Sends one request and waits for its answer: checks the channel, counts the answers already
// logged, sends under a fresh invoke id, waits for one more, then checks its error code. Returns
// the answer document, or an empty text after logging why it failed, so callers must not log the
// failure again. quiet silences only the success line.
std::string FrameAppCore::transact(const std::string& step, const char* answer,
                                   const std::function<HRESULT(BSTR, VARIANT_BOOL*)>& send, bool quiet)
{
    if (!channel_) {
        report(step, false, "no connection");
        return {};
    }
    // Counted before sending, since the answer may arrive during the call itself. With 2 answers
    // already logged, the wait is for 3 and the new one is at index 2.
    const std::size_t before = communicationLog_.callsOf(answer).size();
    _bstr_t invokeId = _bstr_t::fromUtf8("fdtframe-" + std::to_string(++invokes_));
    VARIANT_BOOL taken = VARIANT_FALSE;
    const HRESULT hr = send(invokeId.GetBSTR(), &taken);
    // A request that was not taken gets no answer, so waiting would only use up the 30 seconds.
    if (FAILED(hr) || taken != VARIANT_TRUE) {
        report(step, hr, taken);
        return {};
    }
    if (!communicationLog_.serveUntil(answer, before + 1, std::chrono::seconds(30))) {
        report(step, false, "no answer");
        return {};
    }
    // The answer document is the last argument of the recorded call. It is copied out here because
    // the log is cleared next.
    const std::string text = communicationLog_.callsOf(answer).at(before).arguments.back();
    // One request is under way at a time and its answer is taken: the log starts empty for the next,
    // so a long run of requests (a benchmark's thousands of reads) does not slow each wait down.
    communicationLog_.clear();
    const std::string error = attributeOf(text, "errorCode");
    if (error != NoError) {
        report(step, false, "error " + error);
        return {};
    }
    if (!quiet)
        report(step, true);
    return text;
}

// The HRESULT goes out through the parameter and the channel is the result; a non-null channel is
// guaranteed only when hr is a success.
com::ComPtr<IFdtChannel> FrameAppCore::firstChannel(HRESULT& hr)
{
    com::ComPtr<IDtmChannel> channels;
    com::ComPtr<IFdtChannelCollection> collection;
    com::ComPtr<IFdtChannel> channel;
    VARIANT first;
    VariantInit(&first);
    first.vt = VT_I4;
    // COM collections count from 1, so this is the first channel. A VT_I4 VARIANT owns nothing and
    // needs no clearing.
    first.lVal = 1;
    hr = dtm_.as(channels);
    if (SUCCEEDED(hr))
        hr = channels->GetChannels(collection.put());
    if (SUCCEEDED(hr))
        hr = collection->Item(first, channel.put());
    if (SUCCEEDED(hr) && !channel)
        hr = E_POINTER;
    return channel;
}

// channel_ has to be set before transact(), which refuses to run without it, and it is dropped
// again if the connection fails. That keeps "channel_ is set" equal to "connected" for
// disconnectSlave(). The reference from the answer identifies this connection in each later
// request.
bool FrameAppCore::connectSlave(int busAddress)
{
    const std::string step = "DP-V1 connect " + number(busAddress);
    HRESULT hr = S_OK;
    const com::ComPtr<IFdtChannel> channel = firstChannel(hr);
    if (SUCCEEDED(hr))
        hr = channel.as(channel_);
    if (FAILED(hr))
        return report(step, false, "no channel, " + hex(hr));
    // One events object serves all connections of this core; it records into communicationLog_,
    // where transact() waits.
    if (!events_)
        events_ = com::makeObject<CommunicationEvents>(communicationLog_);
    // Dpv1Namespace leaves the FDT start tag open, so each request closes it with ">" itself;
    // writeRecord() uses the gap to add a second namespace.
    _bstr_t request = _bstr_t::fromUtf8(std::string(Dpv1Namespace) + "><ConnectRequest busAddress=\"" +
                                        number(busAddress) + "\" api=\"0\"/></FDT>");
    const std::string answer = transact(step, OnConnectResponse, [&](BSTR invokeId, VARIANT_BOOL* taken) {
        return channel_->ConnectRequest(events_.get(), invokeId, _bstr_t(ProfibusDpV1Protocol).GetBSTR(),
                                        request.GetBSTR(), taken);
    });
    reference_ = attributeOf(answer, "communicationReference");
    if (answer.empty() || reference_.empty()) {
        channel_ = nullptr;
        // With an empty answer transact() has already logged the reason; only an answer that lacks
        // a reference needs its own line.
        return answer.empty() ? false : report(step, false, "no communication reference");
    }
    return true;
}

// Runs transact() quietly so that success gives one line, with the bytes in it, instead of two.
// Failures are logged even when quiet is set, and bytes then keeps its former value.
bool FrameAppCore::readRecord(int slot, int index, std::string& bytes, bool quiet)
{
    const std::string step = "DP-V1 read slot " + number(slot) + " index " + number(index);
    _bstr_t request = _bstr_t::fromUtf8(std::string(Dpv1Namespace) + "><ReadRequest communicationReference=\"" +
                                        reference_ + "\" slot=\"" + number(slot) + "\" index=\"" + number(index) +
                                        "\"/></FDT>");
    const std::string answer = transact(step, OnTransactionResponse, [&](BSTR invokeId, VARIANT_BOOL* taken) {
        return channel_->TransactionRequest(invokeId, request.GetBSTR(), taken);
    }, true);
    if (answer.empty())
        return false;
    bytes = attributeOf(answer, "byteArray");
    return quiet || report(step + " = " + bytes, true);
}

bool FrameAppCore::writeRecord(int slot, int index, const std::string& bytes)
{
    const std::string step = "DP-V1 write slot " + number(slot) + " index " + number(index) + " = " + bytes;
    // Two digits make a byte, so "0A1" is rejected before anything is sent. Because only hex
    // digits pass, the text can go into the XML attribute below without escaping.
    if (bytes.empty() || bytes.size() % 2 != 0 || bytes.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
        return report(step, false, "not hex bytes");
    // The extra namespace declares the fdt prefix that CommunicationData carries; the read and
    // connect requests do not use it.
    _bstr_t request = _bstr_t::fromUtf8(std::string(Dpv1Namespace) + DataTypesNamespace +
                                        "><WriteRequest communicationReference=\"" + reference_ + "\" slot=\"" +
                                        number(slot) + "\" index=\"" + number(index) +
                                        "\"><fdt:CommunicationData byteArray=\"" + bytes +
                                        "\"/></WriteRequest></FDT>");
    return !transact(step, OnTransactionResponse, [&](BSTR invokeId, VARIANT_BOOL* taken) {
                return channel_->TransactionRequest(invokeId, request.GetBSTR(), taken);
            }).empty();
}

bool FrameAppCore::disconnectSlave()
{
    // Not being connected counts as success, so release() can call this without asking.
    if (!channel_)
        return true;
    _bstr_t request = _bstr_t::fromUtf8(std::string(Dpv1Namespace) + "><DisconnectRequest communicationReference=\"" +
                                        reference_ + "\"/></FDT>");
    const bool ok = !transact("DP-V1 disconnect", OnDisconnectResponse, [&](BSTR invokeId, VARIANT_BOOL* taken) {
                         return channel_->DisconnectRequest(invokeId, request.GetBSTR(), taken);
                     }).empty();
    // Dropped even if the slave refused or did not answer, but only after transact(), which needs
    // the channel to send the request. A later request then fails with "no connection".
    channel_ = nullptr;
    reference_.clear();
    return ok;
}

// Starts a scan and waits for whichever of two notices answers it. An empty result can mean a
// failure or a bus without slaves; only the log tells them apart.
std::vector<ScannedSlave> FrameAppCore::scanTopology()
{
    HRESULT hr = S_OK;
    const com::ComPtr<IFdtChannel> channel = firstChannel(hr);
    com::ComPtr<IFdtChannelScan> scan;
    if (SUCCEEDED(hr))
        hr = channel.as(scan);
    if (FAILED(hr)) {
        report("scan", false, "no channel scan, " + hex(hr));
        return {};
    }
    // A topology document comes to IDtmEvents, an identification document to the scan events.
    const char* const answers[] = {"IDtmScanEvents::OnScanResponse", "IDtmEvents::OnScanResponse"};
    // The frame's log is not cleared between scans, so answers of earlier ones are counted and
    // skipped by index. Both counts are taken before the request, since an answer may come during
    // it.
    const std::size_t before[] = {frame_->log().callsOf(answers[0]).size(), frame_->log().callsOf(answers[1]).size()};
    _bstr_t invokeId = _bstr_t::fromUtf8("fdtframe-scan-" + std::to_string(++invokes_));
    VARIANT_BOOL taken = VARIANT_FALSE;
    _bstr_t request;
    hr = scan->ScanRequest(invokeId.GetBSTR(), request.GetBSTR(), &taken);
    if (FAILED(hr) || taken != VARIANT_TRUE) {
        report("scan", hr, taken);
        return {};
    }
    // A scan asks every address of the DTM's range, each absent one until the driver says so.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(ScanAnswerSeconds);
    std::string answer;
    // Each round waits up to 50 ms for one kind of notice, then for the other, so neither holds up
    // the other for long. The deadline is checked between rounds and can be passed by about one
    // round, roughly 100 ms.
    while (answer.empty() && std::chrono::steady_clock::now() < deadline) {
        for (int i = 0; i < 2 && answer.empty(); ++i)
            if (frame_->log().serveUntil(answers[i], before[i] + 1, std::chrono::milliseconds(50)))
                answer = frame_->log().callsOf(answers[i]).at(before[i]).arguments.back();
    }
    if (answer.empty()) {
        // Cancels by the same invoke id the scan was started with, so the channel can tell which
        // action is meant.
        scan->CancelAction(invokeId.GetBSTR(), &taken);
        report("scan", false, "no answer in " + std::to_string(ScanAnswerSeconds) + " s, cancelled");
        return {};
    }
    const std::vector<ScannedSlave> slaves = ScannedSlaves(_bstr_t::fromUtf8(answer).str());
    for (const ScannedSlave& slave : slaves)
        report("scan found slave " + number(slave.address) + " (" + (slave.protocol.empty() ? "" : slave.protocol + ", ") +
                   "ident number 0x" + slave.identNumber + ")",
               true);
    report("scan (" + std::to_string(slaves.size()) + " slaves)", true);
    return slaves;
}

bool FrameAppCore::addChildren(const std::vector<ScannedSlave>& slaves)
{
    HRESULT hr = S_OK;
    const com::ComPtr<IFdtChannel> channel = firstChannel(hr);
    com::ComPtr<IFdtChannelSubTopology> topology;
    com::ComPtr<IFdtChannelSubTopology2> addresses;
    // Both interfaces are obtained before the first child is made, so a channel that lacks one is
    // left without half-added children.
    if (SUCCEEDED(hr))
        hr = channel.as(topology);
    if (SUCCEEDED(hr))
        hr = channel.as(addresses);
    if (FAILED(hr))
        return report("children", false, "no channel topology, " + hex(hr));
    bool ok = true;
    std::string list = DeviceListStart;
    std::vector<std::pair<FakeChildDtm*, int>> added;
    for (const ScannedSlave& slave : slaves) {
        const std::string address = number(slave.address);
        const std::string systemTag = ChildSystemTagPrefix + address;
        const std::string name =
            "PROFIBUS " + (slave.protocol.empty() ? std::string() : slave.protocol + " ") + "slave 0x" + slave.identNumber;
        const std::string document = ChildDocumentStart + std::string("Slave ") + address + ChildDocumentName + name +
                                     ChildDocumentAddress + address + ChildDocumentEnd;
        FakeChildDtm::Made child = FakeChildDtm::create({.parameters = _bstr_t::fromUtf8(document).str()});
        _bstr_t tag = _bstr_t::fromUtf8(systemTag);
        // The frame must know the child under its tag before the channel is asked about it,
        // because the tag is all the channel receives.
        frame_->addChild(ChildChannelPath, tag.str(), child.dtm.get());
        // This copy keeps the child alive after the call, and so keeps the plain pointers in added
        // valid for the check at the end.
        children_.push_back(child);
        // The channel accepts the child (and gives it a free address of its own choice) before the
        // frame announces it; the scanned addresses follow for all children at once.
        VARIANT_BOOL accepted = VARIANT_FALSE;
        hr = topology->ValidateAddChild(tag.GetBSTR(), &accepted);
        const std::string step = "child " + systemTag + " (" + name + ")";
        if (!report(step + " accepted", hr, accepted)) {
            ok = false;
            // A refused child is left out of the address list, which must name only children the
            // channel has.
            continue;
        }
        hr = topology->OnAddChild(tag.GetBSTR());
        ok = report(step + " added", SUCCEEDED(hr), hex(hr)) && ok;
        list += "<Device fdt:systemTag='" + systemTag + "'><BusAddress fdt:busAddress='" + address + "'/></Device>";
        added.emplace_back(child.child, slave.address);
    }
    // Without children there are no addresses to set; for an empty slave list the result is true.
    if (added.empty())
        return ok;
    list += DeviceListEnd;
    BSTR applied = nullptr;
    hr = addresses->SetChildrenAddresses(_bstr_t::fromUtf8(list).GetBSTR(), &applied);
    // The call can succeed and still return an empty text, which means the addresses were not
    // taken.
    const bool taken = SUCCEEDED(hr) && _bstr_t(applied, false).length() != 0;
    ok = report("children addresses", taken, SUCCEEDED(hr) ? "refused" : hex(hr)) && ok;
    // Each child's own document holds the address the scan found.
    for (const auto& [child, address] : added) {
        const std::string parameters = _bstr_t(child->parameters()).toUtf8();
        // Compares as text what the child now holds with what was scanned: a child meant for 5
        // that still holds 7 gives "child at 5: failed (its document says 7)".
        ok = report("child at " + number(address),
                    attributeOf(parameters, "busAddress") == number(address),
                    "its document says " + attributeOf(parameters, "busAddress")) &&
             ok;
    }
    return ok;
}

bool FrameAppCore::topology()
{
    com::ComPtr<IOfflineAddressSetting> offline;
    BSTR document = nullptr;
    HRESULT hr = dtm_.as(offline);
    if (SUCCEEDED(hr))
        hr = offline->GetChildList(&document);
    const _bstr_t text(document, false);
    if (FAILED(hr))
        return report("topology", false, hex(hr));
    const std::vector<TopologyChild> children = TopologyChildren(text.str());
    std::string list;
    for (const TopologyChild& child : children)
        list += (list.empty() ? ": " : ", ") + child.tag + " at " + child.address;
    return report("topology (" + (children.empty() ? std::string("no") : std::to_string(children.size())) +
                      " children" + list + ")",
                  true);
}

// The DTM saves into memory first and the file is written only once that succeeded, so a DTM that
// cannot save leaves an existing project as it was.
bool FrameAppCore::saveProject(const fs::path& project)
{
    com::ComPtr<IPersistStreamInit> persist;
    com::ComPtr<IStream> stream;
    HRESULT hr = dtm_.as(persist);
    if (SUCCEEDED(hr))
        hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
    if (SUCCEEDED(hr))
        hr = persist->Save(stream.get(), TRUE);
    if (FAILED(hr))
        return report("save " + project.string(), false, hex(hr));
    const std::vector<std::uint8_t> bytes = com::bytesOf(stream.get());
    // A project is the user's document: a new one follows the umask.
    std::string reason;
    const bool written = vcl::WriteFileAtomically(
        project, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, &reason, vcl::NewFile::Ordinary);
    return report("save " + project.string() + " (" + std::to_string(bytes.size()) + " bytes)", written, reason);
}

// Takes the DTM down in reverse order: slave connection, communication, then the DTM itself. A
// failed step is logged and lowers the result, but the next ones still run, and dtm_ is dropped in
// the end. A second call finds no DTM and returns true.
bool FrameAppCore::release()
{
    if (!dtm_)
        return true;
    bool ok = true;
    VARIANT_BOOL answer = VARIANT_FALSE;
    // A DTM that refused its environment (its data set could not be loaded) has no frame to announce
    // its release to: it takes PrepareToRelease, ends its threads and lets itself go once dropped.
    if (!environment_)
        return releaseUnannounced();
    disconnectSlave();
    if (communicating_) {
        // The notice may arrive inside the call that follows, so earlier ones are counted first;
        // the wait is then for one more than that.
        const std::size_t before = frame_->log().callsOf("IDtmEvents::OnPreparedToReleaseCommunication").size();
        HRESULT hr = dtm_->PrepareToReleaseCommunication(&answer);
        ok = report("prepare to release communication", hr, answer) && ok;
        // The DTM sends its notice only after agreeing to prepare, so a refusal skips the wait of
        // up to 30 seconds. The release below is made in either case.
        if (SUCCEEDED(hr) && answer == VARIANT_TRUE)
            ok = report("communication released by the DTM",
                        frame_->log().serveUntil("IDtmEvents::OnPreparedToReleaseCommunication", before + 1,
                                                 std::chrono::seconds(30))) &&
                 ok;
        hr = dtm_->ReleaseCommunication(&answer);
        ok = report("release communication", hr, answer) && ok;
        communicating_ = false;
    }
    const std::size_t before = frame_->log().callsOf("IDtmEvents::OnPreparedToRelease").size();
    const HRESULT hr = dtm_->PrepareToRelease(&answer);
    ok = report("prepare to release", hr, answer) && ok;
    if (SUCCEEDED(hr) && answer == VARIANT_TRUE)
        ok = report("DTM released",
                    frame_->log().serveUntil("IDtmEvents::OnPreparedToRelease", before + 1, std::chrono::seconds(30))) &&
             ok;
    // Dropped only after the notice or the timeout, so the DTM has the chance to finish its work
    // while this reference still holds it.
    dtm_ = nullptr;
    return ok;
}

// Called by release() alone, when environment_ is false. There is no notice to wait for, so the
// DTM is dropped right after it answers, even if it refuses.
bool FrameAppCore::releaseUnannounced()
{
    VARIANT_BOOL answer = VARIANT_FALSE;
    const HRESULT hr = dtm_->PrepareToRelease(&answer);
    const bool ok = report("DTM released without a release notice (it has no environment)", hr, answer);
    dtm_ = nullptr;
    return ok;
}

} // namespace fdtframe::app
