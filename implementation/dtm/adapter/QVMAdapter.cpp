#include "implementation/dtm/adapter/QVMAdapter.h"

#include "implementation/dtm/adapter/QVMAdapterLog.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/IDTMNotification.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "implementation/dtmbaselibrary/ThreadRunner.h"
#include "platform/win32/RegistryKey.h"
#include "platform/win32/Win32Error.h"

#include <chrono>
#include <filesystem>
#include <unistd.h>

using namespace qvm_adapter;

namespace qvm_adapter {

_bstr_t Placeholders(const _bstr_t& text, const _bstr_t& first, const _bstr_t& second)
{
    return CStringUtilities::ReplaceFirst(CStringUtilities::ReplaceFirst(text, "{0}", first), "{1}", second);
}

} // namespace qvm_adapter

CQVMAdapter::CQVMAdapter(IDTMNotification* owner, std::uint32_t scanTimeout, std::uint32_t connectTimeout,
                         std::uint32_t disconnectTimeout, std::uint32_t dataExchangeTimeout, win32::Clock& clock)
    : owner_(owner),
      clock_(clock),
      scanTimeout_(scanTimeout),
      connectTimeout_(connectTimeout),
      disconnectTimeout_(disconnectTimeout),
      dataExchangeTimeout_(dataExchangeTimeout)
{
    for (auto& event : answerEvents_)
        event = std::make_unique<Threading::CEvent>(false, false);
}

CQVMAdapter::~CQVMAdapter()
{
    StopListening();
    ClosePipe();
}

void CQVMAdapter::SetCallbacks(IQvmJobHandler* jobFactory, IDTMStatus* dtmStatus)
{
    if (jobFactory != nullptr)
        jobFactory_ = jobFactory;
    if (dtmStatus != nullptr)
        dtmStatus_ = dtmStatus;
}

void CQVMAdapter::OpenPipe(std::uint32_t retries, std::uint32_t waitMs)
{
    // A reader left from an earlier pipe (ended by a broken pipe) is joined before a new one starts.
    StopListening();
    for (;;) {
        std::uint32_t result = win32::ERROR_SUCCESS;
        OpenOnce(result);
        if (result == win32::ERROR_SUCCESS) {
            Log(LOG_LEVEL_INFO, QVM_ADAPTER_SITE("CQVMAdapter::OpenPipe"), LogOpened);
            StartListening();
            PerformSetClientRole();
            return;
        }
        Log(LOG_LEVEL_ERROR, QVM_ADAPTER_SITE("CQVMAdapter::OpenPipe"), LogNotOpened);
        if (result == win32::ERROR_PIPE_BUSY) {
            if (retries == 0) {
                ReportPipeError(PipeErrorBusy, KeyPipeBusy);
                return;
            }
        } else {
            std::string path;
            if (!LocateHostProgram(path)) {
                ReportPipeError(PipeErrorHostNotFound, KeyNotFound);
                return;
            }
            StartHostProgram(path);
            if (retries == 0) {
                ReportPipeError(PipeErrorNotOpenedAfterHostStart, KeyPipeCouldNotBeOpened);
                return;
            }
        }
        // Every retry is a complete new attempt.
        clock_.sleepFor(std::chrono::milliseconds(waitMs));
        --retries;
    }
}

void CQVMAdapter::OpenOnce(std::uint32_t& result)
{
    Log(LOG_LEVEL_INFO, QVM_ADAPTER_SITE("CQVMAdapter::OpenPipe"), LogTryToOpen);
    std::lock_guard guard(pipeLock_);
    result = win32::MessagePipe::open(PipeName, pipe_, 0);
    // Commands and answers are only exchanged with a host run by this user: whoever served the pipe
    // would receive every command and could forge answers.
    if (result == win32::ERROR_SUCCESS && pipe_.peerUserId() != ::getuid()) {
        Log(LOG_LEVEL_ERROR, QVM_ADAPTER_SITE("CQVMAdapter::OpenPipe"), LogForeignServer,
            CConversions::to_string(static_cast<unsigned long>(pipe_.peerUserId())));
        pipe_.close();
        result = win32::ERROR_ACCESS_DENIED;
    }
    pipeOpen_ = result == win32::ERROR_SUCCESS;
}

bool CQVMAdapter::LocateHostProgram(std::string& path)
{
    const CallSite site = QVM_ADAPTER_SITE("CQVMAdapter::OpenPipe");
    bool found = false;
    const CBaseException kept = GuardKeeping(site, [&] {
        Log(LOG_LEVEL_INFO, site, LogOpenKey);
        win32::RegistryKey key;
        if (const std::uint32_t error = win32::RegistryKey::open(win32::Hive::LocalMachine, HostRegistryKey, key);
            error != win32::ERROR_SUCCESS) {
            Log(LOG_LEVEL_ERROR, site, LogKeyNotOpened, CConversions::to_string(static_cast<unsigned long>(error)));
            throw CBaseException(FormatLocation(site), "RegOpenKeyEx", error);
        }
        Log(LOG_LEVEL_INFO, site, LogQueryValue);
        std::string folder;
        std::uint32_t error = key.getString(HostRegistryValue, folder);
        if (error == win32::ERROR_SUCCESS && _bstr_t::fromUtf8(folder).length() > MaxHostFolderLength)
            error = win32::ERROR_MORE_DATA;
        if (error != win32::ERROR_SUCCESS) {
            Log(LOG_LEVEL_ERROR, site, LogValueNotRead, CConversions::to_string(static_cast<unsigned long>(error)));
            throw CBaseException(FormatLocation(site), "RegQueryValueEx", error);
        }
        Log(LOG_LEVEL_INFO, site, LogValueRead);
        // The folder ends at its first NUL.
        folder = folder.substr(0, folder.find('\0'));
        const _bstr_t program = CStringUtilities::JoinWithSeparator(_bstr_t::fromUtf8(folder),
                                                                    _bstr_t(HostProgramName), _bstr_t(PathSeparator));
        path = program.toUtf8();
        Log(LOG_LEVEL_INFO, site, LogHostPath, "'" + program + "'");
        // Only an absolute path is started: a relative one would depend on the frame's working folder.
        if (!std::filesystem::path(path).is_absolute()) {
            Log(LOG_LEVEL_ERROR, site, LogHostPathNotAbsolute);
            return;
        }
        std::error_code ignored;
        found = std::filesystem::is_regular_file(path, ignored);
    });
    if (kept.IsSet()) {
        LogException(Component, kept);
        found = false;
    }
    return found;
}

void CQVMAdapter::StartHostProgram(const std::string& path)
{
    // Started by its path alone, without a shell and without arguments; a start that fails shows in
    // the next open.
    win32::Process process;
    if (win32::Process::start({path}, process) == win32::ERROR_SUCCESS)
        hostProcess_ = std::move(process);
}

void CQVMAdapter::ReportPipeError(int state, const char* languageKey)
{
    pipeErrorState_ = state;
    const _bstr_t text = GetLanguageText(languageKey);
    Log(LOG_LEVEL_ERROR, QVM_ADAPTER_SITE("CQVMAdapter::OpenPipe"), text);
    if (owner_ != nullptr)
        owner_->SignalError(text);
}

void CQVMAdapter::ClosePipe()
{
    // The reader never outlives the pipe it reads.
    StopListening();
    std::lock_guard guard(pipeLock_);
    if (pipe_.isOpen())
        pipe_.close();
    pipeOpen_ = false;
}

void CQVMAdapter::SignalPipeError()
{
    const char* key = nullptr;
    switch (pipeErrorState_.load()) {
    case PipeErrorHostNotFound: key = KeyNotFound; break;
    case PipeErrorNotOpenedAfterHostStart: key = KeyPipeCouldNotBeOpened; break;
    case PipeErrorBusy: key = KeyPipeBusy; break;
    case PipeErrorBroken: key = KeyBrokenPipe; break;
    default: return;
    }
    if (owner_ != nullptr)
        owner_->SignalError(GetLanguageText(key));
}

void CQVMAdapter::StartListening()
{
    listenToPipeShutdown_.reset();
    // Running before the thread exists, so a StopListening that comes at once still waits for it.
    readerRunning_ = true;
    readerEnded_.reset();
    readerThread_ = Threading::CThreadRunner<CQVMAdapter>::Run(this, &CQVMAdapter::ListenToPipe);
    if (!readerThread_.IsValid()) {
        readerRunning_ = false;
        readerEnded_.set();
    }
}

void CQVMAdapter::StopListening()
{
    if (!readerThread_.IsValid())
        return;
    listenToPipeShutdown_.wake();
    // The reader may be telling the owner of a broken pipe or of a changed interface list on its
    // way out, a call that runs in this thread's apartment: the wait serves it.
    readerThread_.Wait(win32::INFINITE);
    readerThread_.Close();
    readerRunning_ = false;
}

std::uint32_t CQVMAdapter::CheckPipeForResponse(std::uint32_t count)
{
    std::vector<std::uint8_t> bytes;
    while (count > 0) {
        const std::uint32_t result = pipe_.peekMessage(bytes, PeekBufferBytes);
        if (result != win32::ERROR_SUCCESS) {
            lastPipeError_ = result;
            if (result == win32::ERROR_BROKEN_PIPE) {
                pipeOpen_ = false;
                clock_.sleepFor(std::chrono::milliseconds(1));
                return 0;
            }
            Log(LOG_LEVEL_ERROR, QVM_ADAPTER_SITE("CQVMAdapter::CheckPipeForResponse"), LogPeekFailed);
        } else if (!bytes.empty()) {
            const _bstr_t text = _bstr_t::fromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            if (CStringUtilities::StartsWith(text, _bstr_t(u"#InterfaceListChanged"))) {
                const _bstr_t changed = GetLanguageText(KeyInterfaceListChanged);
                Log(LOG_LEVEL_INFO, QVM_ADAPTER_SITE("CQVMAdapter::CheckPipeForResponse"), changed);
                if (owner_ != nullptr)
                    owner_->SignalError(changed);
            }
            return count;
        }
        clock_.sleepFor(std::chrono::milliseconds(1));
        --count;
    }
    return 0;
}

std::uint32_t CQVMAdapter::ListenToPipe()
{
    const CallSite site = QVM_ADAPTER_SITE("CQVMAdapter::ListenToPipe");
    // However the reader ends, no answer comes after it: the operations waiting for one stop waiting.
    struct EndSignal {
        win32::Event& ended;
        ~EndSignal() { ended.set(); }
    } endSignal{readerEnded_};
    std::vector<std::uint8_t> message;
    while (readerRunning_) {
        // The message is read whole, whatever its length: one message is one answer.
        const std::uint32_t result = pipe_.readMessage(message, win32::INFINITE, &listenToPipeShutdown_);
        if (result == win32::ERROR_SUCCESS) {
            DispatchAnswerAsText(message, false);
            continue;
        }
        if (result == win32::WAIT_TIMEOUT)
            continue; // another reader took the message first
        if (result == win32::ERROR_OPERATION_ABORTED) {
            // Shutdown: what is waiting in the pipe is still dispatched.
            readerRunning_ = false;
            while (CheckPipeForResponse(DrainPeekCount) != 0) {
                const std::uint32_t read = pipe_.readMessage(message, 0);
                DispatchAnswerAsText(message, read != win32::ERROR_SUCCESS);
                if (read != win32::ERROR_SUCCESS)
                    break;
            }
            break;
        }
        lastPipeError_ = result;
        if (result == win32::ERROR_BROKEN_PIPE) {
            Log(LOG_LEVEL_ERROR, site, LogBrokenPipe);
            if (owner_ != nullptr)
                owner_->SignalError(GetLanguageText(KeyBrokenPipe));
            pipeOpen_ = false;
            pipeErrorState_ = PipeErrorBroken;
            listenToPipeShutdown_.wake();
            if (owner_ != nullptr)
                owner_->SignalFunctionChanged();
            continue;
        }
        Log(LOG_LEVEL_ERROR, site, LogReadFailed, CConversions::to_string(static_cast<unsigned long>(result)));
        pipeOpen_ = false;
        break;
    }
    return 0;
}

void CQVMAdapter::DispatchAnswerAsText(const std::vector<std::uint8_t>& bytes, bool drainFailed)
{
    const CallSite site = QVM_ADAPTER_SITE("CQVMAdapter::ListenToPipe");
    // The answer is the message up to its first NUL.
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    text = text.substr(0, text.find('\0'));
    const _bstr_t answer = _bstr_t::fromUtf8(text);
    if (drainFailed)
        Log(LOG_LEVEL_ERROR, site, LogDrainReadFailed, answer);
    else
        Log(LOG_LEVEL_INFO, site, LogResponse, answer);
    // Nothing a dispatch raises ends the reader.
    GuardLogging(Component, site, [&] { HandleResponse(answer); });
}

_bstr_t CQVMAdapter::GetStoredAnswer(Answer answer) const
{
    std::lock_guard guard(answersLock_);
    return storedAnswers_[static_cast<std::size_t>(answer)];
}
