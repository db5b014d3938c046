#pragma once
// CQVMAdapter: the DTM's client of the driver pipe "\\.\pipe\QVM_PB_DRV" that the driver host
// program serves. It opens the pipe (starting the host program when the pipe is missing), writes the
// QVM commands, reads every answer on a reader thread of its own and dispatches it: answers a
// synchronous operation waits for are stored and their event set; the DP-V1, live-list and scan
// answers become response jobs through the job factory; the driver's events reach the DTM.
//
// Threads: the device core opens, closes and calls the synchronous operations; the senders run on
// the job handler's worker thread; the reader thread dispatches. Stored answers are exchanged under a
// lock, so a late answer never tears a copy a waiting operation takes.
#include "implementation/dtm/adapter/IQvmJobHandler.h"
#include "implementation/dtmbaselibrary/Event.h"
#include "implementation/dtmbaselibrary/ThreadInfo.h"
#include "platform/com/BstrT.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Event.h"
#include "platform/win32/MessagePipe.h"
#include "platform/win32/Process.h"
#include "platform/win32/WakeUp.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class IDTMNotification;
class IDTMStatus;

class CQVMAdapter {
public:
    // PipeErrorState values.
    enum PipeError : int {
        PipeErrorNone = 0,
        PipeErrorHostNotFound = 1,
        PipeErrorNotOpenedAfterHostStart = 2,
        PipeErrorBusy = 4,
        PipeErrorBroken = 5,
        PipeErrorInterfaceStatus = 6,
    };

    // The four time-outs in milliseconds (the tick settings times 100). `clock` times the waits for
    // answers and the pauses between open attempts.
    CQVMAdapter(IDTMNotification* owner, std::uint32_t scanTimeout, std::uint32_t connectTimeout,
                std::uint32_t disconnectTimeout, std::uint32_t dataExchangeTimeout,
                win32::Clock& clock = win32::Clock::system());
    // Stops the reader and closes the pipe when the owner has not done so.
    ~CQVMAdapter();
    CQVMAdapter(const CQVMAdapter&) = delete;
    CQVMAdapter& operator=(const CQVMAdapter&) = delete;

    // ---- Life cycle and pipe opening
    // A null argument leaves its member as it is.
    void SetCallbacks(IQvmJobHandler* jobFactory, IDTMStatus* dtmStatus);
    // At most retries + 1 opens `waitMs` apart; the host program is started after every open that
    // fails for another reason than a busy pipe. The outcome is IsPipeOpen and GetPipeErrorState. May
    // raise the wait errors of PerformSetClientRole.
    void OpenPipe(std::uint32_t retries, std::uint32_t waitMs);
    void ClosePipe();
    bool IsPipeOpen() const { return pipeOpen_; }
    int GetPipeErrorState() const { return pipeErrorState_; }
    std::uint32_t GetLastPipeError() const { return lastPipeError_; }
    // Reports states 1, 2, 4 and 5 to the owner as their language texts.
    void SignalPipeError();
    void StartListening();
    // Stops the reader thread and waits for its end.
    void StopListening();
    // Peeks the pipe up to `count` times about 1 ms apart: the tries left when a message waits, else 0.
    std::uint32_t CheckPipeForResponse(std::uint32_t count);

    // ---- Senders (called by the pipe-command jobs on the worker thread). A caller text that could
    // change the command's structure (a quote, a comma, a control character) raises CBaseException 551.
    void SendGetQvmVersion();
    void SendSetClientRole();
    void SendGetInterfaceList();
    void SendSetInterface(const _bstr_t& interfaceName);
    void SendGetPrmBusPrm(const _bstr_t& pathTail);
    void SendGetPrmChkBusPrm(const _bstr_t& pathTail);
    void SendGetPrmDefBusPrm(std::uint32_t baudRate, const _bstr_t& pathTail);
    void SendGetPrmScanResults(std::uint32_t stationAddress, const _bstr_t& entryName);
    void SendGetPrmScanResults(std::uint32_t stationAddress, std::uint32_t position);
    void SendSetPrmBusPrm(const _bstr_t& pathTail, const _bstr_t& value);
    void SendSetPrmChkBusPrm(const _bstr_t& pathTail, const _bstr_t& value);
    void SendCheckBusPrms();
    void SendAutoDetectBusPrms();
    void SendAbortAutoDetectBusPrms();
    void SendShow(const _bstr_t& formName);
    void SendConnect();
    void SendDisconnect();
    void SendC2Initiate(std::uint8_t stationAddress, std::uint16_t userReference);
    void SendC2Abort(std::uint16_t connectionReference, std::uint8_t abortByte1, std::uint8_t abortByte2);
    void SendC2ReadReq(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index, std::uint32_t length);
    void SendC2WriteReq(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index, std::uint32_t length,
                        const _bstr_t& data);
    void SendGetLiveList();
    void SendScanSlave(std::uint32_t stationAddress, std::uint8_t mode);
    void SendSetSlaveAddress(std::uint32_t oldAddress, std::uint32_t newAddress, std::uint8_t lockType);
    // Writes one message; raises CBaseException 512 when the write fails or times out.
    std::uint32_t WriteOverlapped(const std::string& text, std::uint32_t count, std::uint32_t timeoutMs);
    static _bstr_t RemoveQuotes(const _bstr_t& text);
    // A value as a user reads it: the driver's padding blanks trimmed and one pair of enclosing
    // double quotes removed (only when both are there), then the blanks inside that pair trimmed.
    static _bstr_t PlainValue(const _bstr_t& text);

    // ---- Synchronous operations (never on the worker thread). False or unchanged outputs when the
    // pipe is not open or no job factory is set; a missing answer raises CBaseException 512: after the
    // operation's limit, or at once when the reader ends (the pipe closed, broke or stopped being read).
    void PerformSetClientRole();
    void PerformGetInterfaceList(_bstr_t& list);
    bool PerformSetInterface(const _bstr_t& name);
    bool PerformGetPrm(const _bstr_t& pathTail, _bstr_t& value);
    void PerformGetPrmDefBusPrm(std::uint32_t baudRate, std::map<_bstr_t, std::uint32_t>& values);
    bool PerformSetPrm(const _bstr_t& pathTail, const _bstr_t& value);
    bool PerformCheckBusPrms();
    bool PerformAutoDetectBusPrms();
    bool PerformAbortAutoDetectBusPrms();
    // Writes the abort of a detection through a job and returns without waiting for the driver's
    // answer: false when the pipe is not open. The detection's own answer reports its end.
    bool PostAbortAutoDetectBusPrms();
    bool PerformShow(const _bstr_t& formName);
    bool PerformConnect();
    void PerformDisconnect();
    bool PerformSetSlaveAddress(std::uint32_t oldAddress, std::uint32_t newAddress, _bstr_t& result, std::uint8_t lockType);

    // ---- Answer routines shared by the operations, the dispatch and the scan jobs.
    static void StripCommandWord(_bstr_t& answer, const _bstr_t& word);
    static bool IsOkResponse(_bstr_t& answer, const _bstr_t& word);
    static bool IsErrorResponse(_bstr_t& answer, const _bstr_t& word);
    static void LogResponseNotOk(const _bstr_t& word, const _bstr_t& details);

    // ---- Reader thread and answer dispatch.
    std::uint32_t ListenToPipe();
    void HandleResponse(const _bstr_t& answer);
    void HandleResponseUnknownCommandOrWrongFormat(const _bstr_t& word, const _bstr_t& stripped, const _bstr_t& answer);
    void HandleC2InitiateCrefResponse(const _bstr_t& answer);
    void HandleC2InitiatePlusResponse(const _bstr_t& answer);
    void HandleC2InitiateMinusResponse(const _bstr_t& answer);
    void HandleC2ReadPlusResponse(const _bstr_t& answer);
    void HandleC2ReadMinusResponse(const _bstr_t& answer);
    void HandleC2WritePlusResponse(const _bstr_t& answer);
    void HandleC2WriteMinusResponse(const _bstr_t& answer);
    void HandleC2AbortResponse(const _bstr_t& answer);
    void HandleGetLiveListResponse(const _bstr_t& answer);
    void HandleScanSlaveResponse(const _bstr_t& answer);
    void HandleGetPrmScanResultsResponse(const _bstr_t& answer);

    // The stored answers with their events, one per command a synchronous operation waits for.
    enum class Answer {
        QvmVersion,
        SetClientRole,
        GetInterfaceList,
        SetInterface,
        GetBusPrm,
        GetChkBusPrm,
        GetDefBusPrm,
        SetBusPrm,
        SetChkBusPrm,
        CheckBusPrms,
        AutoDetectBusPrms,
        AbortAutoDetectBusPrms,
        Show,
        Connect,
        Disconnect,
        SetSlaveAddress,
        InterfaceListChanged,
        Count,
    };
    // The last answer of its kind, as received (with its "#").
    _bstr_t GetStoredAnswer(Answer answer) const;

private:
    enum class Time { Scan, Connect, Disconnect, DataExchange };

    void OpenOnce(std::uint32_t& result);
    bool LocateHostProgram(std::string& path);
    void StartHostProgram(const std::string& path);
    void ReportPipeError(int state, const char* languageKey);

    void Send(const _bstr_t& command, Time time);
    std::uint32_t TimeoutOf(Time time) const;

    // Whether a stored answer (with its "#") may be the answer to the request just made: false only
    // for one whose echoed fields name another request. None: every answer counts.
    using AnswerCheck = std::function<bool(const _bstr_t&)>;
    // Resets the answer's event, makes the request and waits for the answer; a copy of it in `answer`.
    // An answer the check refuses is logged and passed over, and the wait goes on within the limit.
    void AwaitAnswer(Answer slot, std::uint32_t limitMs, const _bstr_t& operation, const std::function<void()>& request,
                     _bstr_t& answer, const AnswerCheck& check = {});
    // False (nothing sent) when the pipe is not open or no factory is set; otherwise the answer with
    // its command word stripped.
    bool Request(Answer slot, std::uint32_t limitMs, std::u16string_view word, std::u16string_view operation,
                 const std::function<void(IQvmJobHandler&)>& request, _bstr_t& answer, const AnswerCheck& check = {});
    [[noreturn]] void HandleOperationTimeOutWhileWaitingForResponse();
    [[noreturn]] void HandleUnexpectedErrorWhileWaitingForResponse(const _bstr_t& operation);
    [[noreturn]] void HandlePipeClosedWhileWaitingForResponse(const _bstr_t& operation);
    void LeaveInterfaceStatusState();

    void StoreAndSignal(Answer slot, const _bstr_t& answer);
    // The rows an answer and an echoed command share: store and signal, or hand to a parser.
    enum class Dispatched { Done, InvalidGetPrm, InvalidSetPrm, NoRow };
    Dispatched DispatchByWord(const _bstr_t& text, const _bstr_t& path, const _bstr_t& answer);
    void ParseMinusAnswer(const _bstr_t& answer, std::u16string_view word, void (IQvmJobHandler::*create)(std::uint16_t));
    void HandleInterfaceStatusChanged(const _bstr_t& stripped, const _bstr_t& answer);
    void HandleSignalledDisconnect();
    // The value text of a C2 answer split into fields; false (and the too-few line) below `minimum`.
    bool SplitC2Answer(const _bstr_t& answer, std::u16string_view word, std::size_t minimum, _bstr_t& values,
                       std::vector<_bstr_t>& fields);
    void LogNotOkDetails(std::u16string_view word, const _bstr_t& values, const std::vector<_bstr_t>& fields);
    void DispatchAnswerAsText(const std::vector<std::uint8_t>& bytes, bool drainFailed);

    IDTMNotification* owner_;
    win32::Clock& clock_;
    const std::uint32_t scanTimeout_;
    const std::uint32_t connectTimeout_;
    const std::uint32_t disconnectTimeout_;
    const std::uint32_t dataExchangeTimeout_;

    // The pipe: opened, written and closed under pipeLock_; read by the reader thread alone.
    std::mutex pipeLock_;
    win32::MessagePipe pipe_;
    std::atomic<bool> pipeOpen_{false};
    std::atomic<std::uint32_t> lastPipeError_{0};
    std::atomic<int> pipeErrorState_{PipeErrorNone};

    // The reader: ListenToPipeShutdownEvent is a wake-up the pipe waits can join; the reader's end is
    // waited for through its thread record.
    win32::WakeUp listenToPipeShutdown_;
    std::atomic<bool> readerRunning_{false};
    Threading::ThreadInfo readerThread_;
    // Set while no reader runs (before the first, and as a reader's last act): no answer can come
    // then, so every wait for one ends with it.
    win32::Event readerEnded_{win32::Event::Reset::Manual, true};

    std::atomic<IQvmJobHandler*> jobFactory_{nullptr};
    std::atomic<IDTMStatus*> dtmStatus_{nullptr};

    std::array<std::unique_ptr<Threading::CEvent>, static_cast<std::size_t>(Answer::Count)> answerEvents_;
    mutable std::mutex answersLock_;
    std::array<_bstr_t, static_cast<std::size_t>(Answer::Count)> storedAnswers_;

    // The host program last started; it is let go, never waited for.
    win32::Process hostProcess_;
};
