/*
 * Runs the polling loop of one device as a coroutine: it connects, waits, carries out one poll,
 * books the outcome with the collector and repeats until a stop is requested. A poll serves a
 * pending remote command first and otherwise runs the step the collector's counter points to.
 * Steps build a query, exchange it over the shared socket, dissect the answer in the shared
 * response_ and store its values in the keeper, the collector or the record. Results follow one
 * convention: negative drops the connection, zero is success, positive means an answer arrived but
 * could not be used.
 */
#include "monitor/core/ZDThread.h"

#include "monitor/base/TextUtilities.h"
#include "monitor/core/DataServerProtocol.h"
#include "monitor/core/PollingProtocol.h"
#include "monitor/core/Socketfunc.h"
#include "monitor/core/Transacthandler.h"
#include "monitor/core/ZDCollector.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace monitor {

namespace {

// Number of values a livelist or statistic answer must hold for one network, and the exclusive
// limit for bar graph station addresses, so 0 to 127 are accepted.
constexpr int StationValues = 128;
// Has to equal the number of items DownloadDeviceDetails asks for, the entries of
// query::DetailItems plus the update port, because that many answer groups are read there.
constexpr unsigned DetailGroups = 9;
constexpr int PaKindDp = 1;
constexpr int PaKindPa = 2;
// The field counts are exact. A slot of the matching kind with any other count is not stored and
// counts as missing.
constexpr int DpFieldCount = 8;
constexpr int PaFieldCount = 20;

// Returns a copy, and an empty string for a field that was not dissected, so callers need no range
// check of their own.
std::string fieldText(const HttpResponseItem& item, std::size_t field = 0)
{
    return field < item.DisectedPtrs.size() ? std::string(item.DisectedPtrs[field]) : std::string();
}

// A decimal text as an unsigned number; 0 when it holds none.
std::uint32_t decimalValue(const std::string& text)
{
    // Conversion stops at the first character that is no digit, so "12ab" gives 12.
    return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

// A missing field reads as 0 and cannot be told from a real zero. Callers that need the difference
// check DisectedCount first.
std::int32_t value(const HttpResponseItem& item, std::size_t field)
{
    return field < item.DisectedValues.size() ? item.DisectedValues[field] : 0;
}

// Keeps the low 16 bits and reads them as signed: 40000 becomes -25536.
std::int16_t cut16(std::int32_t v) { return static_cast<std::int16_t>(v); }

// Puts all resets into one action group. The returned request count matters twice: zero makes
// ExecuteAcyclicRemoteCommand refuse the command, and HandleGenericResponse expects exactly that
// many groups in the answer.
unsigned prepareClearProfibusWarnings(HttpQuery& query, TrafficLightDataKeeper& keeper, DebugLogClass& log)
{
    log.AddText("<ZDThread::PrepareClearProfibusWarnings>");
    query.SetCapacity(ClearWarningsQueryCapacity);
    query.AddGroup(query::Action);
    for (unsigned network = 0; network < NetworkCount; ++network)
        query.AddItem(query::ResetLivelist, network);
    for (unsigned network = 0; network < NetworkCount; ++network)
        query.AddItem(query::ResetStatistics, network);
    for (unsigned slot = 0; slot < SlotCount; ++slot) {
        // Slots without a bar graph are left out, so the number of requests depends on what the
        // keeper holds at this moment.
        if (keeper.HasBargraph(static_cast<int>(slot)))
            query.AddItem(query::ResetBargraph, slot);
    }
    log.Add("Function request count: %u", query.GetRequestCount());
    log.Add("Function request url: %s (%u/%u)", query.GetText(), static_cast<unsigned>(query.GetLength()),
            static_cast<unsigned>(query.GetCapacity()));
    log.AddText("</ZDThread::PrepareClearProfibusWarnings>");
    return query.GetRequestCount();
}

// The keeper is not needed here; the parameter keeps the signature that the command table calls.
unsigned prepareClearAllData(HttpQuery& query, TrafficLightDataKeeper&, DebugLogClass& log)
{
    log.AddText("<ZDThread::PrepareClearAllData>");
    query.SetCapacity(ClearAllDataQueryCapacity);
    query.AddGroup(query::Action);
    query.AddItem("%s", query::ClearAllData);
    log.Add("Function request count: %u", query.GetRequestCount());
    log.Add("Function request url: %s (%u/%u)", query.GetText(), static_cast<unsigned>(query.GetLength()),
            static_cast<unsigned>(query.GetCapacity()));
    log.AddText("</ZDThread::PrepareClearAllData>");
    return query.GetRequestCount();
}

// Sets the mode and reads it back in the same request. That makes two requests, action first and
// property second, which is the order and number HandleMaintenanceModeResponse relies on. The
// action text is a format that receives the network mask.
unsigned prepareMaintenance(HttpQuery& query, DebugLogClass& log, const char* name, const char* action)
{
    log.Add("<ZDThread::%s>", name);
    query.SetCapacity(MaintenanceQueryCapacity);
    query.AddGroup(query::Action);
    query.AddItem(action, AllNetworksMask);
    query.AddGroup(query::Property);
    query.AddItem("%s", query::MaintenanceItem);
    log.Add("Function request count: %u", query.GetRequestCount());
    log.Add("Function request url: %s (%u/%u)", query.GetText(), static_cast<unsigned>(query.GetLength()),
            static_cast<unsigned>(query.GetCapacity()));
    log.Add("</ZDThread::%s>", name);
    return query.GetRequestCount();
}

unsigned prepareDisableMaintenanceMode(HttpQuery& query, TrafficLightDataKeeper&, DebugLogClass& log)
{
    return prepareMaintenance(query, log, "PrepareDisableMaintenanceMode", query::DisableMaintenance);
}

unsigned prepareEnableMaintenanceMode(HttpQuery& query, TrafficLightDataKeeper&, DebugLogClass& log)
{
    return prepareMaintenance(query, log, "PrepareEnableMaintenanceMode", query::EnableMaintenance);
}

// Ties each command to the generator of its query and the parser of its answer. The two must fit:
// the generic parser wants one item with two fields per request, the maintenance parser exactly
// two requests. The row with command 0 closes the table.
const RemoteCommandRow RemoteCommands[] = {
    {CommandClearProfibusWarnings, prepareClearProfibusWarnings, HandleGenericResponse},
    {CommandClearAllData, prepareClearAllData, HandleGenericResponse},
    {CommandDisableMaintenanceMode, prepareDisableMaintenanceMode, HandleMaintenanceModeResponse},
    {CommandEnableMaintenanceMode, prepareEnableMaintenanceMode, HandleMaintenanceModeResponse},
    {0, nullptr, nullptr},
};

} // namespace

// Item 0 must only be present, item 1 supplies the count and the items from 2 on describe one
// station each. Returns 0, or -1 to -3 for the part that is missing.
int CopyBargraphData(const HttpResponseGroup& group, BargraphRecord& record)
{
    // Clearing first means that a failed copy leaves no values of an earlier slot in the record,
    // and that stations not mentioned keep their initial values.
    record = BargraphRecord{};
    if (group.MinorItemCount < 2)
        return -1;
    if (group.MinorItems[0].DisectedCount < 1)
        return -2;
    if (group.MinorItems[1].DisectedCount < 1)
        return -3;
    // The count is taken as the device sent it; it is not derived from the stations copied below.
    record.count = cut16(value(group.MinorItems[1], 0));
    for (int i = 2; i < group.MinorItemCount; ++i) {
        const HttpResponseItem& station = group.MinorItems[static_cast<std::size_t>(i)];
        // A short station item is passed over without failing the whole bar graph.
        if (station.DisectedCount < 4)
            continue;
        // The address is the array index, so it is checked before use. Fields 5, 300, 290, 280 set
        // levels[5] to 300, upperChecked[5] to 290 and lowerChecked[5] to 280. If an address
        // occurs twice, the later item wins.
        const std::int32_t address = value(station, 0);
        if (address < 0 || address >= StationValues)
            continue;
        const auto at = static_cast<std::size_t>(address);
        record.levels[at] = cut16(value(station, 1));
        record.upperChecked[at] = cut16(value(station, 2));
        record.lowerChecked[at] = cut16(value(station, 3));
    }
    return 0;
}

// Reduces the answer to the highest code of all its groups: codes 0, 3 and 1 give 3. A group of
// the wrong shape ends the evaluation with a decode error, whatever codes came before it.
std::uint32_t HandleGenericResponse(std::uint32_t, HttpQuery& query, HttpResponse& response, DebugLogClass& log)
{
    // Conversion is switched on because the codes are read below as numbers through value().
    const int dissected = response.DisectResponse(true, false);
    if (dissected != 0) {
        log.Add("DisectResponse Result %d != %d", dissected, 0);
        return ResultDecodeError1;
    }
    const int asked = static_cast<int>(query.GetRequestCount());
    if (response.MajorItemCount != asked) {
        log.Add("Response.MajorItemCount: %d != %d", response.MajorItemCount, asked);
        return ResultDecodeError2;
    }
    std::uint32_t result = 0;
    for (int g = 0; g < response.MajorItemCount; ++g) {
        const HttpResponseGroup& group = response.MajorItems[static_cast<std::size_t>(g)];
        if (group.MinorItemCount != 1) {
            log.Add("Response.MajorItems[%u].MinorItemCount: %d != %d", static_cast<unsigned>(g), group.MinorItemCount, 1);
            return ResultDecodeError4;
        }
        if (group.MinorItems[0].DisectedCount != 2) {
            log.Add("Response.MajorItems[%u].MinorItems[0].DisectedCount: %d != %d", static_cast<unsigned>(g),
                    group.MinorItems[0].DisectedCount, 2);
            return ResultDecodeError3;
        }
        // As an unsigned number a negative code becomes very large, -1 for instance 4294967295,
        // and therefore outranks the ordinary codes.
        const auto code = static_cast<std::uint32_t>(value(group.MinorItems[0], 0));
        if (code > result) {
            log.Add("ResultCode updated from %u to %u", result, code);
            result = code;
        }
    }
    return result;
}

// The action item comes in two shapes. Two fields carry a result code, which is returned at once
// without looking at the second group; a single field leaves the decision to the mask read back
// from the device.
std::uint32_t HandleMaintenanceModeResponse(std::uint32_t command, HttpQuery& query, HttpResponse& response,
                                            DebugLogClass& log)
{
    // Conversion stays off: the fields are used as text, which also lets an empty field be told
    // from a zero further down.
    const int dissected = response.DisectResponse(false, false);
    if (dissected != 0) {
        log.Add("DisectResponse Result %d != %d", dissected, 0);
        return ResultDecodeError1;
    }
    if (query.GetRequestCount() != 2) {
        log.Add("Request.GetRequestCount: %d != %d", static_cast<int>(query.GetRequestCount()), 2);
        return ResultDecodeError2;
    }
    if (response.MajorItemCount != 2) {
        log.Add("Response.MajorItemCount: %d != %d", response.MajorItemCount, 2);
        return ResultDecodeError2;
    }
    const HttpResponseGroup& action = response.MajorItems[0];
    if (action.MinorItemCount != 1) {
        log.Add("Response.MajorItems[0].MinorItemCount: %d != %d", action.MinorItemCount, 1);
        return ResultDecodeError4;
    }
    const HttpResponseItem& actionItem = action.MinorItems[0];
    if (actionItem.DisectedCount == 2) {
        const std::uint32_t code = decimalValue(fieldText(actionItem));
        log.Add("ResultCode updated to %u", code);
        return code;
    }
    if (actionItem.DisectedCount != 1) {
        log.Add("Response.MajorItems[0].MinorItems[0].DisectedCount: %d != %d|%d", actionItem.DisectedCount, 1, 2);
        return ResultDecodeError3;
    }
    const HttpResponseGroup& readBack = response.MajorItems[1];
    if (readBack.MinorItemCount != 1) {
        log.Add("Response.MajorItems[1].MinorItemCount: %d != %d", readBack.MinorItemCount, 1);
        return ResultDecodeError4;
    }
    const HttpResponseItem& readBackItem = readBack.MinorItems[0];
    if (readBackItem.DisectedCount != 1) {
        log.Add("Response.MajorItems[1].MinorItems[0].DisectedCount: %d != %d", readBackItem.DisectedCount, 1);
        return ResultDecodeError3;
    }
    // A read-back without a value is reported as not supported, not as a decode error, because the
    // shape of the answer was right.
    if (readBackItem.DisectedPtrs.empty()) {
        log.AddText("Response.MajorItems[1].MinorItems[0].DisectedPtrs[0] == NULL");
        return ResultNotSupported;
    }
    if (readBackItem.DisectedPtrs[0].empty()) {
        log.AddText("Response.MajorItems[1].MinorItems[0].DisectedPtrs[0].Length == 0");
        return ResultNotSupported;
    }
    // The mask must match exactly: 0 after disabling and AllNetworksMask after enabling. A mask
    // with only some of the networks set is inconsistent in both cases.
    const std::uint32_t mask = decimalValue(fieldText(readBackItem));
    if (command == CommandDisableMaintenanceMode && mask != 0) {
        log.Add("Maintenance still on (%u) after disabling it", mask);
        return ResultInconsistent;
    }
    if (command == CommandEnableMaintenanceMode && mask != AllNetworksMask) {
        log.Add("Maintenance still off (%u) after enabling it", mask);
        return ResultInconsistent;
    }
    return ResultOk;
}

// The collector, record and keeper are held by reference and have to outlive this object. The loop
// is started in the body, when all members exist, since it uses the socket, its lock and the
// response.
ZDThread::ZDThread(ZDCollector& collector, DeviceAddressRecord& record, TrafficLightDataKeeper& keeper)
    : collector_(collector), record_(record), keeper_(keeper), context_(collector.Dates().Clock())
{
    context_.Start(Execute());
}

ZDThread::~ZDThread()
{
    RequestStop();
    // Every wait of the polling ends at the stop; nothing is freed before the loop has let go of it.
    context_.WaitEnded();
}

void ZDThread::RequestStop()
{
    // Every wait of the polling ends with the stop; the shut-down connection ends an exchange at
    // once. The polling closes the socket itself after it has left the exchange.
    context_.RequestStop();
    // The stop is requested before the shutdown, so a loop woken by the broken exchange already
    // sees Terminated() and does not count a failed attempt. The lock keeps the loop from closing
    // or replacing the socket during the shutdown.
    MutexLock lock(socketLock_);
    if (socket_.valid())
        socket_.shutdownBoth();
}

const RemoteCommandRow* ZDThread::FindRemoteCommand(std::uint32_t command)
{
    for (const RemoteCommandRow& row : RemoteCommands) {
        // Command 0 would otherwise match the closing row, whose handlers are null.
        if (row.command == command && command != 0)
            return &row;
    }
    return nullptr;
}

// A negative argument selects the collector's poll pause. The time is rounded down to a multiple
// of LoopSleepMs but is at least one of them: with a unit of 100, 250 would become 200 and 40
// would become 100. A stop ends the pause early, so callers test Terminated() after it.
PollContext::Pause ZDThread::Wait(int milliseconds)
{
    if (milliseconds < 0)
        milliseconds = static_cast<int>(collector_.GetPollPause());
    return context_.Sleep(std::max(LoopSleepMs, milliseconds / LoopSleepMs * LoopSleepMs));
}

// Besides counting the failure this drops the state of the running cycle. With the poll step
// cleared, the next connection begins the cycle anew instead of resuming in the middle.
void ZDThread::CountFailedAttempt()
{
    collector_.CountConnectFailure();
    collector_.ClearFailedSteps();
    collector_.ClearCompletedCycles();
    collector_.SetConnected(false);
    collector_.ClearPollStep();
}

// The lock is needed because RequestStop may be shutting the same socket down at this moment.
void ZDThread::CloseSocket()
{
    MutexLock lock(socketLock_);
    socket_.close();
}

// One turn connects if necessary and, when that succeeds, goes straight on to a poll. After a
// failed connection the turn ends with a short sleep, and the next one waits ReconnectWaitMs
// before it tries again.
PollTask<int> ZDThread::Execute()
{
    win32::Clock& clock = collector_.Dates().Clock();
    bool polled = false;   // the previous loop ran a step
    bool answered = false; // a poll on the present connection got an answer
    while (!Terminated()) {
        bool connected;
        {
            // The lock covers the test alone. Held across a co_await, it would block RequestStop
            // for the whole wait.
            MutexLock lock(socketLock_);
            connected = socket_.valid();
        }
        if (!connected) {
            // With no failure counted the connection is tried at once; the longer wait applies
            // only after failed attempts.
            if (collector_.GetConnectFailures() > 0)
                co_await Wait(ReconnectWaitMs);
            if (Terminated())
                break;
            net::TcpSocket socket = co_await ConnectWithTimeout(context_, record_.address, record_.port,
                                                                ConnectTimeoutMs, KeepAliveTimeMs, KeepAliveIntervalMs);
            if (!socket.valid()) {
                if (Terminated())
                    break; // a stop, not a failure of the head station
                CountFailedAttempt();
            } else {
                collector_.SetConnectTime(clock.now());
                MutexLock lock(socketLock_);
                // The connection is made in a local socket and moved in under the lock. A stop
                // that arrived while connecting found no valid socket_ to shut down; the
                // Terminated() test after the next wait catches it.
                socket_ = std::move(socket);
                connected = true;
                answered = false;
            }
        }
        if (connected) {
            // The loop's pause after the previous step is taken here together with the poll pause: one
            // sleep between two steps instead of two, with the same time between them.
            co_await Wait(polled ? static_cast<int>(collector_.GetPollPause()) + LoopSleepMs : -1);
            if (Terminated())
                break;
            const int result = co_await Poll();
            // Steps must have copied what they need by now, as the dissected tables are given up
            // here. This also covers steps that do not run through Loop.
            response_.ForgetDissection();
            // The poll step was not advanced on a negative result, so the same step is repeated on
            // the next connection unless CountFailedAttempt resets it.
            if (result < 0) {
                CloseSocket();
                // A station whose TCP stack lives on while its data server is hung accepts every
                // connection and answers nothing: a connection that brought no answer at all is a
                // failed attempt, as one that could not be made. The first failure after answers
                // still reconnects at once.
                if (!answered && !Terminated())
                    CountFailedAttempt();
            } else {
                answered = true;
                collector_.SetConnected(true);
                // A positive result proves that the device answers, so the connection is kept and
                // only the step is booked as failed.
                if (result > 0)
                    collector_.CountFailedStep();
                else
                    collector_.CountSuccessfulStep();
            }
        }
        // After a step the loop's sleep is contained in the next wait above; only a turn without a
        // connection sleeps here.
        polled = connected;
        if (!polled)
            co_await context_.Sleep(LoopSleepMs);
    }
    CloseSocket();
    co_return 0;
}

// A remote command goes before the regular step and leaves the step counter alone, so the cycle
// resumes where it was.
PollTask<int> ZDThread::Poll()
{
    const std::uint32_t command = collector_.TakeRemoteCommand();
    if (command != 0)
        co_return co_await ExecuteAcyclicRemoteCommand(command);
    const std::uint32_t step = collector_.GetPollStep();
    // The end of a cycle takes a turn of its own without a request and counts as successful.
    // Testing it before RunStep also keeps step numbers from here on away from the table lookup
    // there.
    if (step >= PollStepCycleEnd) {
        collector_.ClearPollStep();
        collector_.CountCompletedCycle();
        co_return 0;
    }
    const int result = co_await RunStep(step);
    // An unusable answer advances the step as well, so one bad item cannot hold up the rest of the
    // cycle. Only a broken exchange keeps it.
    if (result >= 0)
        collector_.NextPollStep();
    co_return result;
}

// Details, measurements and clusters need one request each; the other steps repeat a request per
// network or slot through Loop.
PollTask<int> ZDThread::RunStep(std::uint32_t step)
{
    switch (step) {
    case PollStepDetails:
        co_return co_await DownloadDeviceDetails();
    case PollStepLivelist:
        co_return co_await Loop(NetworkCount, [this](unsigned network) { return DownloadLivelist(network); });
    case PollStepBargraph:
        co_return co_await Loop(SlotCount, [this](unsigned slot) { return DownloadBargraph(slot); });
    case PollStepMeasurements:
        co_return co_await DownloadPaMeasurements();
    case PollStepClusters:
        co_return co_await DownloadClusterInfo();
    default: {
        // Steps from PollStepStatisticFirst on select successive table entries: two steps after
        // the first picks PolledStatistics[2].
        const unsigned statistic = PolledStatistics[step - PollStepStatisticFirst];
        co_return co_await Loop(NetworkCount,
                                [this, statistic](unsigned network) { return DownloadStatistic(statistic, network); });
    }
    }
}

// Runs one exchange per index. Results 0, 2, 0 give 1 because the unusable answer is remembered
// while the rest is still fetched; 0, -1 ends at once with -1. The callable is taken by value so
// that it stays alive in the coroutine across its pauses.
template <typename Exchanger>
PollTask<int> ZDThread::Loop(unsigned count, Exchanger exchange)
{
    bool unusable = false;
    for (unsigned i = 0; i < count && !Terminated(); ++i) {
        // The first exchange needs no pause, since Execute has already waited before the poll.
        if (i > 0) {
            co_await Wait(-1);
            if (Terminated())
                break;
        }
        const int result = co_await exchange(i);
        response_.ForgetDissection(); // read: its tables go on to the next station's answer
        if (result < 0)
            co_return result; // an answer still under way would be read as the next request's
        unusable = unusable || result > 0;
    }
    co_return unusable ? 1 : 0;
}

// Returns -1 when the transaction failed, 1 when the answer could not be dissected, 2 when the
// number of groups differs from the number of requests, and 0 otherwise. Query, response and log
// are references, so callers must keep them alive until the awaited task ends.
PollTask<int> ZDThread::Exchange(HttpQuery& query, HttpResponse& response, bool convert, bool hexadecimal,
                                 DebugLogClass& log)
{
    // The socket lock is not held here: RequestStop has to be able to take it and end a running
    // exchange by shutting the socket down.
    const int transaction = co_await DoZDTransaction(context_, socket_, record_, query.GetText(), response,
                                                     collector_.GetResponseTimeout(), log);
    if (transaction != TransactionComplete) {
        log.Add("DoZDTransaction Result %d != %d", transaction, 0);
        co_return -1;
    }
    const int dissected = response.DisectResponse(convert, hexadecimal);
    if (dissected != 0) {
        log.Add("DisectResponse Result %d != %d", dissected, 0);
        co_return 1;
    }
    const int asked = static_cast<int>(query.GetRequestCount());
    if (response.MajorItemCount != asked) {
        log.Add("Response.MajorItemCount: %d != %d", response.MajorItemCount, asked);
        co_return 2;
    }
    co_return 0;
}

// Closes the log section the step opened and hands the result back, so a step can leave with a
// single co_return. The steps use codes from 3 up for most of their own checks, as 1 and 2 come
// from Exchange.
int ZDThread::Fail(DebugLogClass& log, const char* tag, int result)
{
    log.SetWriteToFile(collector_.GetLogToFile());
    log.Add("</ZDThread::%s>", tag);
    log.AddText("Function ERROR");
    return result;
}

// Fetches texts without conversion and stores nothing unless the exchange succeeded, so a failure
// leaves the earlier details in place.
PollTask<int> ZDThread::DownloadDeviceDetails()
{
    static constexpr const char* Tag = "DownloadDeviceDetails";
    DebugLogClass log(collector_.GetLogToFile());
    log.Add("<ZDThread::%s>", Tag);
    HttpQuery query;
    query.SetCapacity(StepQueryCapacity);
    query.AddGroup(query::Property);
    for (const char* item : query::DetailItems)
        query.AddItem("%s", item);
    query.AddGroup(query::Setting);
    query.AddItem("%s", query::UpdatePortItem);
    HttpResponse& response = response_;
    const int result = co_await Exchange(query, response, false, false, log);
    if (result != 0)
        co_return Fail(log, Tag, result);

    // One group per item asked: the value is the first field of its first item.
    std::string values[DetailGroups];
    for (unsigned g = 0; g < DetailGroups; ++g)
        values[g] = fieldText(response.MajorItems[g].MinorItems[0]);
    // The indices follow the order in which the items were added to the query. Changing
    // query::DetailItems shifts them; index 8 is the update port, which is added last.
    collector_.SetDeviceName(values[0].c_str());
    collector_.SetSerialNumber(values[1].c_str());
    collector_.SetSoftwareRevision(values[2].c_str());
    collector_.SetMacAddress(values[3].c_str());
    collector_.SetUptime(values[4].c_str());
    collector_.SetDeviceTime(values[5].c_str());
    record_.serialNumber = decimalValue(values[6]);
    // Three states: no text gives -1, "0" gives 0 and any other number, such as "3", gives 1.
    collector_.SetMaintenanceState(values[7].empty() ? -1 : (decimalValue(values[7]) != 0 ? 1 : 0));
    // Only the low 16 bits are kept.
    record_.updatePort = static_cast<std::uint16_t>(decimalValue(values[8]));
    log.Add("</ZDThread::%s>", Tag);
    log.AddText("Function OK");
    co_return 0;
}

// Shared by statistics and livelists. The store is called once, after all checks have passed, so
// an incomplete table never reaches the keeper. The item text is passed by value because the
// caller's temporary is gone before the coroutine finishes.
template <typename Store>
PollTask<int> ZDThread::DownloadStationValues(const char* tag, std::string item, bool hexadecimal, Store store)
{
    DebugLogClass log(collector_.GetLogToFile());
    log.Add("<ZDThread::%s>", tag);
    HttpQuery query;
    query.SetCapacity(StepQueryCapacity);
    query.AddGroup(query::Data);
    query.AddItem("%s", item.c_str());
    HttpResponse& response = response_;
    const int result = co_await Exchange(query, response, true, hexadecimal, log);
    if (result != 0)
        co_return Fail(log, tag, result);
    const HttpResponseGroup& group = response.MajorItems[0];
    if (group.MinorItemCount != 1) {
        log.Add("Response.MajorItems[0].MinorItemCount: %d != %d", group.MinorItemCount, 1);
        co_return Fail(log, tag, 3);
    }
    const HttpResponseItem& values = group.MinorItems[0];
    // The store receives a bare pointer and passes StationValues as its length, so a shorter table
    // would be read past its end.
    if (values.DisectedCount != StationValues) {
        log.Add("Response.MajorItems[0].MinorItems[0].DisectedCount: %d != %d", values.DisectedCount, StationValues);
        co_return Fail(log, tag, 4);
    }
    // The pointer leads into response_ and is good only until the dissection is forgotten; the
    // store must not keep it.
    store(values.DisectedValues.data());
    log.Add("</ZDThread::%s>", tag);
    co_return 0;
}

PollTask<int> ZDThread::DownloadStatistic(unsigned statistic, unsigned network)
{
    // The step runs after this returns: the store keeps its own copies.
    return DownloadStationValues("DownloadStatistic", FormatText(query::Statistics, statistic, network), false,
                                 [this, statistic, network](const int* values) {
                                     keeper_.PutStatistic(static_cast<int>(network), statistic, values, StationValues);
                                 });
}

// Unlike the statistics, these fields are dissected as hexadecimal, so the text 10 means 16.
PollTask<int> ZDThread::DownloadLivelist(unsigned network)
{
    return DownloadStationValues("DownloadLivelist", FormatText(query::Livelist, network), true,
                                 [this, network](const int* values) {
                                     keeper_.PutLivelist(static_cast<int>(network), values, StationValues);
                                 });
}

// Asks for data and limits together: group 0 holds the data, group 1 the limits. Fewer than two
// data items mean no bar graph, exactly two mean one without stations, and more go through
// CopyBargraphData.
PollTask<int> ZDThread::DownloadBargraph(unsigned slot)
{
    static constexpr const char* Tag = "DownloadBargraph";
    DebugLogClass log(collector_.GetLogToFile());
    log.Add("<ZDThread::%s>", Tag);
    HttpQuery query;
    query.SetCapacity(StepQueryCapacity);
    query.AddGroup(query::Data);
    query.AddItem(query::BargraphData, slot);
    query.AddItem(query::BargraphLimit, slot);
    HttpResponse& response = response_;
    const int result = co_await Exchange(query, response, true, false, log);
    if (result != 0)
        co_return Fail(log, Tag, result);
    const int at = static_cast<int>(slot);
    const HttpResponseGroup& data = response.MajorItems[0];
    // Tested before the limits, so a slot without a bar graph succeeds whatever group 1 holds and
    // does not make the round over the slots unusable.
    if (data.MinorItemCount < 2) {
        keeper_.PutModuleBargraphLimits(at, 0, 0, 0); // the slot has no bar graph
        log.Add("</ZDThread::%s>", Tag);
        co_return 0;
    }
    if (data.MinorItems[0].DisectedCount < 1) {
        log.Add("Response.MajorItems[0].MinorItems[0].DisectedCount: %d < %d", data.MinorItems[0].DisectedCount, 1);
        co_return Fail(log, Tag, 3);
    }
    if (data.MinorItems[1].DisectedCount < 1) {
        log.Add("Response.MajorItems[0].MinorItems[1].DisectedCount: %d < %d", data.MinorItems[1].DisectedCount, 1);
        co_return Fail(log, Tag, 4);
    }
    const HttpResponseGroup& limits = response.MajorItems[1];
    if (limits.MinorItemCount < 1) {
        log.Add("Response.MajorItems[1].MinorItemCount: %d < %d", limits.MinorItemCount, 1);
        co_return Fail(log, Tag, 5);
    }
    if (limits.MinorItems[0].DisectedCount < 2) {
        log.Add("Response.MajorItems[1].MinorItems[0].DisectedCount: %d < %d", limits.MinorItems[0].DisectedCount, 2);
        co_return Fail(log, Tag, 6);
    }
    // The lower limit comes first in the answer, the upper one second.
    const std::int16_t lower = cut16(value(limits.MinorItems[0], 0));
    const std::int16_t upper = cut16(value(limits.MinorItems[0], 1));
    // Without station items only the count from item 1 and the limits are stored.
    if (data.MinorItemCount == 2) {
        keeper_.PutModuleBargraphLimits(at, cut16(value(data.MinorItems[1], 0)), lower, upper);
        log.Add("</ZDThread::%s>", Tag);
        co_return 0;
    }
    BargraphRecord record;
    const int copied = CopyBargraphData(data, record);
    if (copied != 0) {
        log.Add("CopyBargraphData: %d != %d", copied, 0);
        co_return Fail(log, Tag, 7);
    }
    const int stored = keeper_.PutModuleBargraph(at, record, lower, upper);
    if (stored != 0) {
        log.Add("DataKeeperPtr->PutModuleBargraph: %d != %d", stored, 0);
        co_return Fail(log, Tag, 8);
    }
    log.Add("</ZDThread::%s>", Tag);
    co_return 0;
}

// Opens the log section and, on success, leaves closing it to the caller, who goes on reading the
// same response. On failure it is already closed through Fail, so callers return the code without
// calling Fail again.
PollTask<int> ZDThread::DownloadSlotTable(const char* tag, const char* item, bool hexadecimal, DebugLogClass& log,
                                HttpResponse& response)
{
    log.Add("<ZDThread::%s>", tag);
    HttpQuery query;
    query.SetCapacity(StepQueryCapacity);
    query.AddGroup(query::Data);
    query.AddItem("%s", item);
    const int result = co_await Exchange(query, response, true, hexadecimal, log);
    if (result != 0)
        co_return Fail(log, tag, result);
    const HttpResponseGroup& group = response.MajorItems[0];
    // Both callers index the items by slot up to SlotCount, so fewer must be refused. Surplus
    // items are accepted and ignored.
    if (group.MinorItemCount < static_cast<int>(SlotCount)) {
        log.Add("Response.MajorItems[0].MinorItemCount: %d < %d", group.MinorItemCount, static_cast<int>(SlotCount));
        co_return Fail(log, tag, 3);
    }
    co_return 0;
}

// Stores slot by slot as it goes, so slots handled before an error keep their new values. The
// result is 0 when every slot was dealt with, otherwise positive.
PollTask<int> ZDThread::DownloadPaMeasurements()
{
    static constexpr const char* Tag = "DownloadPaMeasurements";
    DebugLogClass log(collector_.GetLogToFile());
    HttpResponse& response = response_;
    if (const int failed = co_await DownloadSlotTable(Tag, query::Measurements, false, log, response); failed != 0)
        co_return failed;
    const HttpResponseGroup& group = response.MajorItems[0];
    int done = 0;
    for (unsigned slot = 0; slot < SlotCount; ++slot) {
        const HttpResponseItem& item = group.MinorItems[slot];
        const int n = item.DisectedCount;
        // An item without any field ends the step, whereas a single field is the regular sign of a
        // slot without measurements.
        if (n == 0) {
            log.Add("Response.MajorItems[0].MinorItems[%u].DisectedCount: %d < %d", slot, n, 1);
            co_return Fail(log, Tag, 3);
        }
        if (n == 1) {
            ++done; // no measurements in this slot
            continue;
        }
        const auto typeByte = static_cast<std::uint8_t>(value(item, 0) & 0xFF);
        const std::int32_t kind = value(item, 1);
        const int at = static_cast<int>(slot);
        // A wrong field count skips the increment below and leaves the slot missing. A kind that
        // is neither of the two is not stored but still counts as done.
        if (kind == PaKindDp) {
            if (n != DpFieldCount)
                continue;
            DpMeasurementRecord dp;
            dp.lowerLimit = static_cast<std::uint32_t>(value(item, 3));
            dp.upperLimit = static_cast<std::uint32_t>(value(item, 4));
            dp.idleVoltage = static_cast<std::uint32_t>(value(item, 6));
            keeper_.StoreDpMeasurement(at, typeByte, kind, dp);
        } else if (kind == PaKindPa) {
            if (n != PaFieldCount)
                continue;
            const auto u = [&item](std::size_t field) { return static_cast<std::uint32_t>(value(item, field)); };
            // The voltage and its two limits are cut to signed 16 bits; the other values stay
            // unsigned 32-bit numbers.
            PaMeasurementRecord pa;
            pa.jitterLimit = u(5);
            pa.value6 = u(6);
            pa.dcVoltageLowerLimit = cut16(value(item, 7));
            pa.dcVoltageUpperLimit = cut16(value(item, 8));
            pa.dcNoiseLimit = u(9);
            pa.value10 = u(10);
            pa.dcCurrentLimit = u(11);
            pa.jitter = u(12);
            pa.value13 = u(13);
            pa.dcVoltage = cut16(value(item, 14));
            pa.dcNoise = u(15);
            pa.value16 = u(16);
            pa.dcCurrent = u(17);
            keeper_.StorePaMeasurement(at, typeByte, kind, pa);
        }
        ++done;
    }
    // The number of missing slots becomes the result: two slots with a wrong field count give 2,
    // which marks the step as failed but keeps the connection.
    const int missing = static_cast<int>(SlotCount) - done;
    if (missing != 0) {
        log.Add("SuccessfulItems: %d != %d", static_cast<int>(SlotCount), done);
        co_return Fail(log, Tag, missing);
    }
    log.Add("</ZDThread::%s>", Tag);
    co_return 0;
}

// Returns the number of slots whose status was not set, so 0 means that all were. The two status
// bytes are dissected as hexadecimal.
PollTask<int> ZDThread::DownloadClusterInfo()
{
    static constexpr const char* Tag = "DownloadClusterInfo";
    DebugLogClass log(collector_.GetLogToFile());
    HttpResponse& response = response_;
    if (const int failed = co_await DownloadSlotTable(Tag, query::Clusters, true, log, response); failed != 0)
        co_return failed;
    const HttpResponseGroup& group = response.MajorItems[0];
    int successes = 0;
    for (unsigned slot = 0; slot < SlotCount; ++slot) {
        const HttpResponseItem& item = group.MinorItems[slot];
        // A slot without exactly two fields keeps its earlier status and counts towards the
        // result.
        if (item.DisectedCount != 2)
            continue;
        if (keeper_.SetSlotStatus(static_cast<int>(slot), static_cast<std::uint8_t>(value(item, 0) & 0xFF),
                                  static_cast<std::uint8_t>(value(item, 1) & 0xFF)) == 0)
            ++successes;
    }
    log.Add("SuccessfulItems: %d != %d", static_cast<int>(SlotCount), successes);
    log.Add("</ZDThread::%s>", Tag);
    log.AddText("Function ERROR");
    if (successes != static_cast<int>(SlotCount))
        log.SetWriteToFile(collector_.GetLogToFile());
    co_return static_cast<int>(SlotCount) - successes;
}

// Whether the command is refused, fails or succeeds, the outcome goes to SetRemoteResult, and the
// value that call returns decides in Execute how the connection is treated.
PollTask<int> ZDThread::ExecuteAcyclicRemoteCommand(std::uint32_t command)
{
    DebugLogClass log(collector_.GetLogToFile());
    log.AddText("<ZDThread::ExecuteAcyclicRemoteCommand>");
    log.Add("Function request command: %u", command);
    std::uint32_t result = 0;
    const RemoteCommandRow* row = FindRemoteCommand(command);
    HttpQuery query;
    HttpResponse& response = response_;
    const char* refusal = nullptr;
    // The order matters: the row is tested before its handlers, and the generator runs only if a
    // parser exists, so no request is built whose answer could not be evaluated. The generator
    // fills the query as a side effect of the last test.
    if (!row) {
        result = ResultUnknownFunction;
        refusal = "Function result: unknown function";
    } else if (!row->generator) {
        result = ResultNoRequestHandler;
        refusal = "Function result: no request generator";
    } else if (!row->parser) {
        result = ResultNoResponseHandler;
        refusal = "Function result: no response parser";
    } else if (row->generator(query, keeper_, log) == 0) {
        result = ResultNoRequestUrl;
        refusal = "Function result: no request url";
    }
    if (refusal) {
        log.AddText("</ZDThread::ExecuteAcyclicRemoteCommand>");
        log.AddText(refusal);
        log.SetWriteToFile(collector_.GetLogToFile());
    } else {
        // Exchange is not used because it would dissect the answer itself; each parser does that
        // with the conversion setting it needs.
        const int transaction = co_await DoZDTransaction(context_, socket_, record_, query.GetText(), response,
                                                         collector_.GetResponseTimeout(), log);
        if (transaction != TransactionComplete) {
            log.Add("DoZDTransaction Result %d != %d", transaction, 0);
            result = ResultTransactionError;
        } else {
            result = row->parser(command, query, response, log);
        }
        log.AddText("</ZDThread::ExecuteAcyclicRemoteCommand>");
        log.Add("Function result: %u", result);
        // The log of a command that succeeded is not written to the file, even when logging is on.
        log.SetWriteToFile(result != ResultOk && collector_.GetLogToFile());
    }
    co_return collector_.SetRemoteResult(command, result);
}

} // namespace monitor
