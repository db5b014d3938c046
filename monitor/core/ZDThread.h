#pragma once
// The polling thread of one head station: it keeps one connection to the data server and walks, one
// exchange at a time with the poll pause between steps, through the cycle of queries (details,
// statistics, live lists, bar graphs, measurements, cluster status), storing each usable answer in
// its collector or keeper. A remote action posted to the collector runs before the next step.
//
// Stopping: the destructor wakes every wait of the thread and shuts the connection down, so an
// exchange in progress ends at once; only the thread itself closes its socket, and the destructor
// joins the thread before anything is freed.
#include "monitor/base/BaseThread.h"
#include "monitor/base/DebugLogClass.h"
#include "monitor/base/Mutex.h"
#include "monitor/core/DeviceAddressRecord.h"
#include "monitor/core/HttpQuery.h"
#include "monitor/core/HttpResponse.h"
#include "monitor/core/TrafficLightDataKeeper.h"
#include "platform/net/TcpSocket.h"
#include "platform/net/Waker.h"

#include <cstdint>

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

class ZDThread : public BaseThread {
public:
    // Starts at once.
    ZDThread(ZDCollector& collector, DeviceAddressRecord& record, TrafficLightDataKeeper& keeper);
    ~ZDThread() override;

    // The command table; a command without a row (or without generator or parser) is refused.
    static const RemoteCommandRow* FindRemoteCommand(std::uint32_t command);

    // Asks the thread to stop without waiting for it: wakes its waits and ends its exchange. The
    // destructor then only has to collect it (a table of many devices stops them all first).
    void RequestStop();

protected:
    void Execute() override;

private:
    // -1 waits the collector's poll pause. Ends early once Terminated is set.
    void Wait(int milliseconds);
    void CloseSocket();
    int Poll();
    int RunStep(std::uint32_t step);

    // One exchange: -1 transaction failed, 1 dissection failed, 2 group count differs, else 0.
    int Exchange(HttpQuery& query, HttpResponse& response, bool convert, bool hexadecimal, DebugLogClass& log);
    // Ends a step's log: the failure line is already in; sets the file flag and closes the tags.
    int Fail(DebugLogClass& log, const char* tag, int result);

    int DownloadDeviceDetails();
    // One data item that answers with a value per station address; store takes the values.
    template <typename Store>
    int DownloadStationValues(const char* tag, const std::string& item, bool hexadecimal, Store store);
    int DownloadStatistic(unsigned statistic, unsigned network);
    int DownloadLivelist(unsigned network);
    int DownloadBargraph(unsigned slot);
    // Opens the step's log and asks for one data item answered with an item per slot: 0, or the
    // step's failure result with its log closed.
    int DownloadSlotTable(const char* tag, const char* item, bool hexadecimal, DebugLogClass& log,
                          HttpResponse& response);
    int DownloadPaMeasurements();
    int DownloadClusterInfo();
    int ExecuteAcyclicRemoteCommand(std::uint32_t command);
    // Runs count exchanges with the poll pause between them; -1 when any failed, else 1 when any was
    // unusable, else 0.
    template <typename Exchanger>
    int Loop(unsigned count, Exchanger exchange);

    ZDCollector& collector_;
    DeviceAddressRecord& record_;
    TrafficLightDataKeeper& keeper_;
    Mutex socketLock_;
    net::TcpSocket socket_; // written by the thread only, under the socket lock
    net::Waker waker_;
};

} // namespace monitor
