#pragma once
// The pipe adapter's fixed values: the pipe and the host program, the language keys of its error
// texts and the texts of its log lines. Log readers and the frame application's users know these
// texts, so they stay as they are.
#include <cstdint>
#include <string_view>

namespace qvm_adapter {

inline constexpr std::string_view PipeName = "\\\\.\\pipe\\QVM_PB_DRV";
inline constexpr std::string_view HostRegistryKey = "SOFTWARE\\VELDQUARN\\QVM";
inline constexpr std::string_view HostRegistryValue = "Path";
inline constexpr std::u16string_view HostProgramName = u"QVM.exe";
// A folder on Linux is joined to the program name with "/".
inline constexpr std::u16string_view PathSeparator = u"/";
// The longest folder the registry value may hold (255 UTF-16 characters).
inline constexpr std::size_t MaxHostFolderLength = 255;

// Defaults of the settings QVMRetries and QVMRetryTimeOut (section QVMConfig).
inline constexpr std::uint32_t DefaultRetries = 1;
inline constexpr std::uint32_t DefaultRetryTimeOutMs = 250;

// Waits of the operations whose answer comes only after the head station has worked.
inline constexpr std::uint32_t LongOperationTimeoutMs = 120000;
// Peeks of the reader's drain, about 1 ms apart.
inline constexpr std::uint32_t DrainPeekCount = 50;
// The peek buffer of CheckPipeForResponse.
inline constexpr std::size_t PeekBufferBytes = 4096;
// ERROR_TIMEOUT, kept as the last pipe error when a write or a wait for an answer timed out.
inline constexpr std::uint32_t ErrorTimeout = 1460;
// Connection references and user references of an answer that carried none.
inline constexpr std::uint16_t NoReference = 0xFFFF;

inline constexpr const char* Component = "QVMAdapter";

// Language keys.
inline constexpr const char* KeyNotFound = "QVM_NOT_FOUND";
inline constexpr const char* KeyPipeCouldNotBeOpened = "QVM_PIPE_COULD_NOT_BE_OPENED";
inline constexpr const char* KeyPipeBusy = "QVM_PIPE_BUSY";
inline constexpr const char* KeyBrokenPipe = "QVM_BROKEN_PIPE";
inline constexpr const char* KeyInterfaceListChanged = "QVM_INTERFACELIST_CHANGED";
inline constexpr const char* KeyInterfaceStatusChanged = "QVM_INTERFACE_STATUS_CHANGED";
inline constexpr const char* KeyResponseNotOk = "QVM_RESPONSE_NOT_OK";

// Opening the pipe.
inline constexpr const char* LogTryToOpen = "Try to open pipe \\\\.\\pipe\\QVM_PB_DRV...";
inline constexpr const char* LogOpened = "Pipe is found and opened!";
inline constexpr const char* LogNotOpened = "Pipe isn't found nor opened!";
inline constexpr const char* LogForeignServer = "Pipe is served by a process of another user; it is not used.";
inline constexpr const char* LogOpenKey = "Trying to open the QVM Path registry key.";
inline constexpr const char* LogKeyNotOpened = "QVM Path registry key could not be opened. Error: ";
inline constexpr const char* LogQueryValue = "Trying to query the value of the QVM Path registry key.";
inline constexpr const char* LogValueNotRead = "QVM Path registry key could not be read. Error: ";
inline constexpr const char* LogValueRead = "Value of QVM Path successfully queried.";
inline constexpr const char* LogHostPath = "Path to locate QVM.exe: ";
inline constexpr const char* LogHostPathNotAbsolute = "The QVM path is not an absolute path; the program is not started.";
inline constexpr const char* LogPeekFailed = "Error on checking pipe for messages occurred!";

// Writing.
inline constexpr const char* LogSending = "--> Sending to QVM: ";
inline constexpr const char* LogSent = "--> Sent to QVM: ";
inline constexpr const char* LogSendCompleted = "--> Sending operation completed! ";
inline constexpr const char* ErrorWrite = "Error while writing to pipe";
inline constexpr const char* ErrorWriteTimeout = "Timeout occurred while writing to pipe";
inline constexpr const char* ErrorWriteUnknown = "Unknown error while writing to pipe";
inline constexpr const char* ErrorArgument = "Text not allowed in a command: ";

// Waiting for answers.
inline constexpr const char* ErrorWaitTimeout = "Timeout occurred while waiting for response";
inline constexpr const char* ErrorWaitPipeClosed = "Pipe closed while waiting for response";
inline constexpr const char* ErrorWaitFailedHead = "WaitForSingleObject while '";
inline constexpr const char* ErrorWaitFailedTail = "' returned with unexpected error";
inline constexpr const char* LogLeaveInterfaceStatus =
    "Changing state of current connection from 'Interface Status Changed to 'No Problem'.";
inline constexpr const char* LogDisconnectError = "Disconnect returned with an error!";
inline constexpr const char* LogAnswerOfOtherRequest =
    "Answer for another request (a late answer of an earlier one) discarded; waiting on for this one's.";

// Reading.
inline constexpr const char* LogBrokenPipe = "Broken pipe";
inline constexpr const char* LogReadFailed = "Unknown error while doing ReadFile";
inline constexpr const char* LogResponse = "--> Response from QVM: ";
inline constexpr const char* LogDrainReadFailed = "Reading from pipe failed - Received data: ";

// Dispatch.
inline constexpr const char* LogMissingHash = "Missing leading character '#': {0}";
inline constexpr const char* LogInvalidGetPrm = "Invalid response for 'GetPrm' detected: #{0}";
inline constexpr const char* LogInvalidSetPrm = "Invalid response for 'SetPrm' detected: #{0}";
inline constexpr const char* LogInvalidC2Initiate = "Invalid response for 'C2Initiate' detected: #{0}";
inline constexpr const char* LogInvalidC2ReadReq = "Invalid response for 'CsReadReq' detected: #{0}";
inline constexpr const char* LogInvalidC2WriteReq = "Invalid response for 'C2WriteReq' detected: #{0}";
inline constexpr const char* LogNotSupported = "Not supported or not yet implemented result received: ";
inline constexpr const char* LogErrorMessageReceived = "Error message received";
inline constexpr const char* LogUnhandled = "Unhandled response from QVM";
inline constexpr const char* LogUnhandledGetPrm = "Unhandled response from QVM:";
inline constexpr const char* LogTooFewValues = "Too less supplied values detected for Command '{0}': {1}!";

} // namespace qvm_adapter
