#include "implementation/dtm/adapter/tests/AdapterTestSupport.h"

#include "driver/common/DriverConfig.h"
#include "driver/common/StorageNode.h"
#include "implementation/dtm/adapter/QVMAdapterTexts.h"
#include "platform/win32/RegistryKey.h"
#include "platform/win32/Win32Error.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace adaptertest {

// The configuration file is written first, so a failed save leaves the registry untouched. A
// failed step adds a non-fatal test failure and returns false; the test goes on running, so the
// caller has to look at the result. What was written before a failure stays in place.
bool RegisterHostAndDriver(const std::filesystem::path& folder, int port, const std::string& serverName,
                           const std::string& hostFolder, const std::string& driverProgram)
{
    quandrix::StorageNode config;
    config.SetValue("IpNr", "127.0.0.1");
    config.SetIntValue("PortNr", port);
    config.SetIntValue("UsePassword", 0);
    config.SetIntValue("Networknr", 1);
    const std::filesystem::path configFile = folder / "Driver.cfg";
    if (quandrix::SaveDriverConfig(config, configFile) != 0) {
        ADD_FAILURE() << "the driver's configuration cannot be written to " << configFile;
        return false;
    }
    win32::RegistryKey key;
    // The chain stops at the first call that fails. The values after it are not written and may be
    // absent or left from an earlier registration.
    const bool registered =
        win32::RegistryKey::create(win32::Hive::LocalMachine, "SOFTWARE\\VELDQUARN\\QVM", key) == win32::ERROR_SUCCESS &&
        key.setString("Path", hostFolder) == win32::ERROR_SUCCESS &&
        key.setString("DriverProgram", driverProgram) == win32::ERROR_SUCCESS &&
        key.setString("DriverConfigFile", configFile.string()) == win32::ERROR_SUCCESS &&
        key.setString("ServerName", serverName) == win32::ERROR_SUCCESS;
    if (!registered) {
        ADD_FAILURE() << "the host program cannot be registered";
        return false;
    }
    // The environment belongs to the whole process: the value replaces an earlier one and stays
    // set after this function returns.
    setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
    return true;
}

bool PipeServed(const char* name)
{
    win32::MessagePipe probe;
    // Only ERROR_FILE_NOT_FOUND counts as not served. A pipe that exists but cannot be opened,
    // such as a busy one, still has a server and gives true.
    return win32::MessagePipe::open(name, probe, 0) != win32::ERROR_FILE_NOT_FOUND;
}

void RecordingNotification::SignalError(const _bstr_t& errorText)
{
    std::lock_guard guard(lock_);
    errors_.push_back(errorText.toUtf8());
}

void RecordingNotification::SignalFunctionChanged()
{
    std::lock_guard guard(lock_);
    ++functionChanges_;
}

void RecordingNotification::SignalOnlineStateChanged(bool online)
{
    std::lock_guard guard(lock_);
    // A signal that repeats the state before it is stored too, so a test can tell one report from
    // two equal ones.
    onlineStates_.push_back(online);
}

std::vector<std::string> RecordingNotification::errors() const
{
    // The returned copy is built before the guard is released. A test can walk through it while
    // new errors arrive, but has to call again to see them.
    std::lock_guard guard(lock_);
    return errors_;
}

int RecordingNotification::functionChanges() const
{
    std::lock_guard guard(lock_);
    return functionChanges_;
}

std::vector<bool> RecordingNotification::onlineStates() const
{
    std::lock_guard guard(lock_);
    return onlineStates_;
}

// ---- Job factory

namespace {

// Joins the arguments with commas: the separator is empty before the first one and "," from then
// on, so Call("C2Initiate", 7, N(5)) gives "C2Initiate(7,5)". Texts are not quoted, so a comma
// inside one looks like a further argument.
template <typename... Args>
std::string Call(const char* name, const Args&... args)
{
    std::ostringstream out;
    out << name << '(';
    const char* separator = "";
    ((out << separator << args, separator = ","), ...);
    out << ')';
    return out.str();
}

std::string T(const _bstr_t& text)
{
    return text.toUtf8();
}

// A std::uint8_t goes to a stream as a character. Widened to unsigned, address 65 is recorded as
// "65" and not as "A".
unsigned N(unsigned value)
{
    return value;
}

// An echoed station address, "-" for none.
std::string A(std::optional<std::uint8_t> address)
{
    // Address 0 gives "0", which stays distinct from the "-" of an answer without an address.
    return address ? std::to_string(*address) : "-";
}

} // namespace

std::vector<std::string> RecordingJobFactory::calls() const
{
    std::lock_guard guard(lock_);
    return calls_;
}

void RecordingJobFactory::clear()
{
    std::lock_guard guard(lock_);
    calls_.clear();
}

// The lock covers the append alone and is free again before a job method goes on to send(), so an
// answer can be recorded while a command is under way.
void RecordingJobFactory::record(std::string call)
{
    std::lock_guard guard(lock_);
    calls_.push_back(std::move(call));
}

// Runs the sender before returning, which is why the lambdas below may capture their parameters by
// reference. Without an adapter the job is recorded and nothing is sent. An exception becomes the
// entry "send failed", after the job's own entry, and does not reach the code that asked for the
// job.
void RecordingJobFactory::send(const std::function<void(CQVMAdapter&)>& sender)
{
    if (adapter_ == nullptr)
        return;
    try {
        sender(*adapter_);
    } catch (...) {
        record("send failed");
    }
}

// This job and the other requests record first and send second. An answer may arrive before the
// send returns, and in this order its entry cannot come ahead of the request that caused it.
void RecordingJobFactory::CreateJobGetQvmVersion()
{
    record("GetQvmVersion()");
    send([](CQVMAdapter& a) { a.SendGetQvmVersion(); });
}
void RecordingJobFactory::CreateJobSetClientRole()
{
    record("SetClientRole()");
    send([](CQVMAdapter& a) { a.SendSetClientRole(); });
}
void RecordingJobFactory::CreateJobGetInterfaceList()
{
    record("GetInterfaceList()");
    send([](CQVMAdapter& a) { a.SendGetInterfaceList(); });
}
void RecordingJobFactory::CreateJobSetInterface(_bstr_t name)
{
    record(Call("SetInterface", T(name)));
    send([&](CQVMAdapter& a) { a.SendSetInterface(name); });
}
void RecordingJobFactory::CreateJobGetPrmBusPrm(_bstr_t tail)
{
    record(Call("GetPrmBusPrm", T(tail)));
    send([&](CQVMAdapter& a) { a.SendGetPrmBusPrm(tail); });
}
void RecordingJobFactory::CreateJobGetPrmChkBusPrm(_bstr_t tail)
{
    record(Call("GetPrmChkBusPrm", T(tail)));
    send([&](CQVMAdapter& a) { a.SendGetPrmChkBusPrm(tail); });
}
void RecordingJobFactory::CreateJobGetPrmDefBusPrm(std::uint32_t baudRate, _bstr_t tail)
{
    record(Call("GetPrmDefBusPrm", baudRate, T(tail)));
    send([&](CQVMAdapter& a) { a.SendGetPrmDefBusPrm(baudRate, tail); });
}
void RecordingJobFactory::CreateJobGetPrmScanResults(std::uint32_t address, std::uint32_t index)
{
    record(Call("GetPrmScanResults", address, index));
    send([&](CQVMAdapter& a) { a.SendGetPrmScanResults(address, index); });
}
// Records under the same name as the overload with an index; only the second argument tells them
// apart, as in "GetPrmScanResults(5,3)" and "GetPrmScanResults(5,Tag)".
void RecordingJobFactory::CreateJobGetPrmScanResults(std::uint32_t address, _bstr_t name)
{
    record(Call("GetPrmScanResults", address, T(name)));
    send([&](CQVMAdapter& a) { a.SendGetPrmScanResults(address, name); });
}
void RecordingJobFactory::CreateJobSetPrmBusPrm(_bstr_t name, _bstr_t value)
{
    record(Call("SetPrmBusPrm", T(name), T(value)));
    send([&](CQVMAdapter& a) { a.SendSetPrmBusPrm(name, value); });
}
void RecordingJobFactory::CreateJobSetPrmChkBusPrm(_bstr_t name, _bstr_t value)
{
    record(Call("SetPrmChkBusPrm", T(name), T(value)));
    send([&](CQVMAdapter& a) { a.SendSetPrmChkBusPrm(name, value); });
}
void RecordingJobFactory::CreateJobCheckBusParams()
{
    record("CheckBusParams()");
    send([](CQVMAdapter& a) { a.SendCheckBusPrms(); });
}
void RecordingJobFactory::CreateJobAutoDetectBusPrms()
{
    record("AutoDetectBusPrms()");
    send([](CQVMAdapter& a) { a.SendAutoDetectBusPrms(); });
}
void RecordingJobFactory::CreateJobAbortAutoDetectBusPrms()
{
    record("AbortAutoDetectBusPrms()");
    send([](CQVMAdapter& a) { a.SendAbortAutoDetectBusPrms(); });
}
void RecordingJobFactory::CreateJobShowForm(_bstr_t form)
{
    record(Call("ShowForm", T(form)));
    send([&](CQVMAdapter& a) { a.SendShow(form); });
}
void RecordingJobFactory::CreateJobConnect()
{
    record("Connect()");
    send([](CQVMAdapter& a) { a.SendConnect(); });
}
void RecordingJobFactory::CreateJobDisconnect()
{
    record("Disconnect()");
    send([](CQVMAdapter& a) { a.SendDisconnect(); });
}
// The unnamed text parameter is neither recorded nor sent, so a test cannot check it through
// calls().
void RecordingJobFactory::CreateJobC2Initiate(std::uint16_t userReference, std::uint8_t address, _bstr_t)
{
    record(Call("C2Initiate", userReference, N(address)));
    // The adapter takes the address first, while the job and its record have the user reference
    // first.
    send([&](CQVMAdapter& a) { a.SendC2Initiate(address, userReference); });
}
// Recorded only, as the adapter has nothing to send for an answer. The flag prints as 1 or 0:
// true, 7 and 3 give "C2InitiateCref(1,7,3)".
void RecordingJobFactory::CreateJobC2InitiateCref(bool ok, std::uint16_t user, std::uint16_t cref)
{
    record(Call("C2InitiateCref", ok, user, cref));
}
void RecordingJobFactory::CreateJobC2InitiatePlus(std::uint16_t cref)
{
    record(Call("C2InitiatePlus", cref));
}
void RecordingJobFactory::CreateJobC2InitiateMinus(std::uint16_t cref)
{
    record(Call("C2InitiateMinus", cref));
}
void RecordingJobFactory::CreateJobC2ReadRequest(std::uint16_t cref, std::uint8_t slot, std::uint8_t index, std::uint32_t length)
{
    record(Call("C2ReadRequest", cref, N(slot), N(index), length));
    send([&](CQVMAdapter& a) { a.SendC2ReadReq(cref, slot, index, length); });
}
void RecordingJobFactory::CreateJobC2ReadReqPlus(std::uint16_t cref, std::uint8_t slot, std::uint8_t index, std::uint32_t length,
                                                 _bstr_t data)
{
    record(Call("C2ReadReqPlus", cref, N(slot), N(index), length, T(data)));
}
void RecordingJobFactory::CreateJobC2ReadReqMinus(std::uint16_t cref)
{
    record(Call("C2ReadReqMinus", cref));
}
void RecordingJobFactory::CreateJobC2WriteRequest(std::uint16_t cref, std::uint8_t slot, std::uint8_t index,
                                                  std::uint32_t length, _bstr_t data)
{
    record(Call("C2WriteRequest", cref, N(slot), N(index), length, T(data)));
    send([&](CQVMAdapter& a) { a.SendC2WriteReq(cref, slot, index, length, data); });
}
void RecordingJobFactory::CreateJobC2WriteReqPlus(std::uint16_t cref, std::uint8_t slot, std::uint8_t index, std::uint32_t length)
{
    record(Call("C2WriteReqPlus", cref, N(slot), N(index), length));
}
void RecordingJobFactory::CreateJobC2WriteReqMinus(std::uint16_t cref)
{
    record(Call("C2WriteReqMinus", cref));
}
void RecordingJobFactory::CreateJobAbort(_bstr_t reference)
{
    record(Call("Abort", T(reference)));
}
void RecordingJobFactory::CreateJobC2Abort(std::uint16_t cref, std::uint8_t first, std::uint8_t second)
{
    record(Call("C2Abort", cref, N(first), N(second)));
    send([&](CQVMAdapter& a) { a.SendC2Abort(cref, first, second); });
}
void RecordingJobFactory::CreateJobC2AbortResponse(std::uint16_t cref)
{
    record(Call("C2AbortResponse", cref));
}
void RecordingJobFactory::CreateJobGetLiveList()
{
    record("GetLiveList()");
    send([](CQVMAdapter& a) { a.SendGetLiveList(); });
}
void RecordingJobFactory::CreateJobGetLiveListResponse(_bstr_t answer, bool hasData)
{
    record(Call("GetLiveListResponse", T(answer), hasData));
}
void RecordingJobFactory::CreateJobScanSlave(std::uint32_t address, std::uint8_t mode)
{
    record(Call("ScanSlave", address, N(mode)));
    send([&](CQVMAdapter& a) { a.SendScanSlave(address, mode); });
}
// An answer with data from address 5 gives "ScanSlaveResponse(1,5)", one with neither data nor
// address "ScanSlaveResponse(0,-)".
void RecordingJobFactory::CreateJobScanSlaveResponse(bool hasData, std::optional<std::uint8_t> address)
{
    record(Call("ScanSlaveResponse", hasData, A(address)));
}
void RecordingJobFactory::CreateJobSetSlaveAddress(std::uint32_t oldAddress, std::uint32_t newAddress, std::uint8_t lockType)
{
    record(Call("SetSlaveAddress", oldAddress, newAddress, N(lockType)));
    send([&](CQVMAdapter& a) { a.SendSetSlaveAddress(oldAddress, newAddress, lockType); });
}
void RecordingJobFactory::CreateJobGetPrmScanResultsResponse(_bstr_t entry, bool hasData,
                                                             std::optional<std::uint8_t> address)
{
    record(Call("GetPrmScanResultsResponse", T(entry), hasData, A(address)));
}
// Sends no Disconnect or C2Abort to the adapter; a test that wants the driver to see one has to
// request it.
void RecordingJobFactory::CloseAllConnections(bool notifyCallers)
{
    record(Call("CloseAllConnections", notifyCallers));
}

// ---- Logger and language

bool LockedLogger::Write(long, long, const _bstr_t&, const _bstr_t&, const _bstr_t& text, const _bstr_t& details)
{
    // Text and details become one entry, such as "Broken pipe | details"; with empty details the
    // text stands alone.
    std::string entry = text.toUtf8();
    if (details.length() != 0)
        entry += " | " + details.toUtf8();
    std::lock_guard guard(lock_);
    // The hook runs before the entry is stored and while the lock is held. A hook that waited for
    // another thread to log would hang.
    if (onEntry)
        onEntry(entry);
    texts_.push_back(std::move(entry));
    return true;
}

std::vector<std::string> LockedLogger::texts() const
{
    std::lock_guard guard(lock_);
    return texts_;
}

// Compares whole entries, so a text logged with details is found only together with its " | "
// part.
bool LockedLogger::has(const std::string& text) const
{
    std::lock_guard guard(lock_);
    for (const std::string& entry : texts_)
        if (entry == text)
            return true;
    return false;
}

AdapterLanguage::AdapterLanguage()
{
    using namespace qvm_adapter;
    // Each text contains its key, so a test can see from a reported error which key was looked up.
    for (const char* key : {KeyNotFound, KeyPipeCouldNotBeOpened, KeyPipeBusy, KeyBrokenPipe, KeyInterfaceListChanged,
                            KeyInterfaceStatusChanged})
        SetText(key, _bstr_t("text of ") + key);
    // This text keeps both placeholders, so that the command and the answer filled in can be
    // checked.
    SetText(KeyResponseNotOk, "Answer to {0} not ok: {1}");
}

// ---- Fake driver

FakeDriverPeer::Script FakeDriverPeer::DefaultScript()
{
    return {{"SetClientRole \"VozaDUD\"", {"#SetClientRole ok,\"VozaDUD\""}}};
}

FakeDriverPeer::FakeDriverPeer(Script script) : script_(std::move(script))
{
    // If the pipe cannot be created, no thread starts and served_ stays false.
    served_ = server_.create(qvm_adapter::PipeName) == win32::ERROR_SUCCESS;
    if (served_)
        thread_ = std::make_unique<win32::Thread>([this] { serve(); });
}

// stop_ is woken before the thread is released, because serve() loops until then and works on this
// object's members.
FakeDriverPeer::~FakeDriverPeer()
{
    stop_.wake();
    thread_.reset();
}

// Serves one client at a time. Leaving the inner loop drops the client and returns to accepting
// the next, while script, recorded commands and unsent messages carry over.
void FakeDriverPeer::serve()
{
    while (!stop_.isWoken()) {
        win32::MessagePipe client;
        const std::uint32_t accepted = server_.accept(client, 50, &stop_);
        if (accepted != win32::ERROR_SUCCESS)
            continue;
        for (;;) {
            {
                std::lock_guard guard(lock_);
                // The close request is handled before the outbox. Messages still queued at that
                // moment stay there for the next client, and a request made while nobody is
                // connected closes the next client at once.
                if (closeRequested_) {
                    closeRequested_ = false;
                    break;
                }
                for (const std::string& message : outbox_)
                    client.write(message, 1000);
                outbox_.clear();
            }
            std::string message;
            // The short wait lets the loop return to the outbox and the close request even when
            // the client sends nothing.
            const std::uint32_t read = client.readMessage(message, 5, &stop_);
            if (read == win32::WAIT_TIMEOUT)
                continue;
            if (read != win32::ERROR_SUCCESS)
                break;
            std::vector<std::string> replies;
            {
                std::lock_guard guard(lock_);
                // The command is recorded before the close check, so a test also sees the command
                // that ended the connection.
                commands_.push_back(message);
                if (closeOn_.count(message) != 0)
                    break;
                // A script entry goes before the fallback, even if its reply list is empty; this
                // is how one command is left unanswered. The fallback runs with the lock held, so
                // it should return its replies and not call this object.
                if (const auto found = script_.find(message); found != script_.end())
                    replies = found->second;
                else if (fallback_)
                    replies = fallback_(message);
            }
            // The replies were copied, so they are written without the lock. The terminating zero
            // is built as a one-character string because appending the literal "\0" would add
            // nothing.
            for (const std::string& reply : replies)
                client.write(reply + std::string(1, '\0'), 1000);
        }
    }
}

std::vector<std::string> FakeDriverPeer::commands() const
{
    std::lock_guard guard(lock_);
    return commands_;
}

bool FakeDriverPeer::waitForCommands(std::size_t count) const
{
    // Counts the commands since the last clearCommands(), and more than the wanted number also
    // passes. Each try takes the lock only for its copy, so serve() can add commands in between.
    return testsupport::waitUntil([&] { return commands().size() >= count; });
}

void FakeDriverPeer::send(const std::string& text)
{
    sendRaw(text + std::string(1, '\0'));
}

// Queues the bytes as given, without a terminating zero, so a test can send an unterminated
// message or several answers in one. They go out on the next pass of serve(), not before this
// returns.
void FakeDriverPeer::sendRaw(const std::string& bytes)
{
    std::lock_guard guard(lock_);
    outbox_.push_back(bytes);
}

void FakeDriverPeer::closeClient()
{
    std::lock_guard guard(lock_);
    closeRequested_ = true;
}

// The entry stays in the set, so each repeat of the command closes the connection again. It also
// wins over a scripted reply to the same command.
void FakeDriverPeer::closeOn(const std::string& command)
{
    std::lock_guard guard(lock_);
    closeOn_.insert(command);
}

void FakeDriverPeer::setFallback(std::function<std::vector<std::string>(const std::string&)> fallback)
{
    std::lock_guard guard(lock_);
    fallback_ = std::move(fallback);
}

// Clears only the record; script, close commands and queued messages stay.
void FakeDriverPeer::clearCommands()
{
    std::lock_guard guard(lock_);
    commands_.clear();
}

// Replaces earlier replies for the command. The key has to equal the received message byte for
// byte, arguments and quotes included.
void FakeDriverPeer::setScript(const std::string& command, std::vector<std::string> replies)
{
    std::lock_guard guard(lock_);
    script_[command] = std::move(replies);
}

} // namespace adaptertest
