#pragma once
// The polling of one head station: it keeps one connection to the data server and walks, one
// exchange at a time with the poll pause between steps, through the cycle of queries (details,
// statistics, live lists, bar graphs, measurements, cluster status), storing each usable answer in
// its collector or keeper. A remote action posted to the collector runs before the next step.
//
// The polling is a coroutine that runs on a polling loop shared with other stations (PollingLoop.h)
// and waits for its answers and pauses there, not in a thread of its own.
//
// Stopping: the destructor ends every wait of the polling and shuts the connection down, so an
// exchange in progress ends at once; only the polling itself closes its socket, and the destructor
// waits until the loop has let go of it before anything is freed.
#include "monitor/base/DebugLogClass.h"
#include "monitor/base/Mutex.h"
#include "monitor/core/DeviceAddressRecord.h"
#include "monitor/core/HttpQuery.h"
#include "monitor/core/HttpResponse.h"
#include "monitor/core/PollingLoop.h"
#include "monitor/core/TrafficLightDataKeeper.h"
#include "platform/net/TcpSocket.h"

#include <cstdint>
#include <string>

namespace monitor {

class ZDCollector;

// Fills the query of a remote action; the number of items.
using RequestGenerator = unsigned (*)(HttpQuery& query, TrafficLightDataKeeper& keeper, DebugLogClass& log);
// Turns the answer of a remote action into its result code.
using ResponseParser = std::uint32_t (*)(std::uint32_t command, HttpQuery& query, HttpResponse& response,
                                         DebugLogClass& log);

struct RemoteCommandRow {
    std::uint32_t command;
    RequestGenerator generator;
    ResponseParser parser;
};

// Part of the exchange checks that the parsers share with tests.
// Bar-graph record from group 0 of a bar-graph answer: 0, -1 fewer than 2 items, -2 item 0 without
// fields, -3 item 1 without fields.
int CopyBargraphData(const HttpResponseGroup& group, BargraphRecord& record);
std::uint32_t HandleGenericResponse(std::uint32_t command, HttpQuery& query, HttpResponse& response,
                                    DebugLogClass& log);
std::uint32_t HandleMaintenanceModeResponse(std::uint32_t command, HttpQuery& query, HttpResponse& response,
                                            DebugLogClass& log);

class ZDThread {
public:
    // Starts at once.
    ZDThread(ZDCollector& collector, DeviceAddressRecord& record, TrafficLightDataKeeper& keeper);
    ~ZDThread();
    ZDThread(const ZDThread&) = delete;
    ZDThread& operator=(const ZDThread&) = delete;

    // The command table; a command without a row (or without generator or parser) is refused.
    static const RemoteCommandRow* FindRemoteCommand(std::uint32_t command);

    // Asks the polling to stop without waiting for it: ends its waits and its exchange. The
    // destructor then only has to collect it (a table of many devices stops them all first).
    void RequestStop();

private:
    // The polling of the station until a stop; runs on a polling loop.
    PollTask<int> Execute();
    bool Terminated() const { return context_.StopRequested(); }
    // Pauses milliseconds (-1: the collector's poll pause), in whole loop sleeps; a stop ends it.
    PollContext::Pause Wait(int milliseconds);
    // A connection that could not be made, or that brought no answer: counted, and the cycle state
    // cleared; the device shows as not connected until an answer comes.
    void CountFailedAttempt();
    void CloseSocket();
    PollTask<int> Poll();
    PollTask<int> RunStep(std::uint32_t step);

    // One exchange: -1 transaction failed, 1 dissection failed, 2 group count differs, else 0.
    PollTask<int> Exchange(HttpQuery& query, HttpResponse& response, bool convert, bool hexadecimal,
                           DebugLogClass& log);
    // Ends a step's log: the failure line is already in; sets the file flag and closes the tags.
    int Fail(DebugLogClass& log, const char* tag, int result);

    PollTask<int> DownloadDeviceDetails();
    // One data item that answers with a value per station address; store takes the values.
    template <typename Store>
    PollTask<int> DownloadStationValues(const char* tag, std::string item, bool hexadecimal, Store store);
    PollTask<int> DownloadStatistic(unsigned statistic, unsigned network);
    PollTask<int> DownloadLivelist(unsigned network);
    PollTask<int> DownloadBargraph(unsigned slot);
    // Opens the step's log and asks for one data item answered with an item per slot: 0, or the
    // step's failure result with its log closed.
    PollTask<int> DownloadSlotTable(const char* tag, const char* item, bool hexadecimal, DebugLogClass& log,
                                    HttpResponse& response);
    PollTask<int> DownloadPaMeasurements();
    PollTask<int> DownloadClusterInfo();
    PollTask<int> ExecuteAcyclicRemoteCommand(std::uint32_t command);
    // Runs count exchanges with the poll pause between them; the first that fails ends the step with
    // its result (the connection is dropped before anything else goes out on it), else 1 when any was
    // unusable, else 0.
    template <typename Exchanger>
    PollTask<int> Loop(unsigned count, Exchanger exchange);

    ZDCollector& collector_;
    DeviceAddressRecord& record_;
    TrafficLightDataKeeper& keeper_;
    Mutex socketLock_;
    net::TcpSocket socket_; // written by the polling only, under the socket lock
    HttpResponse response_; // the answer of the exchange under way, its buffer kept from one to the next
    PollContext context_;
};

} // namespace monitor
