#pragma once
// A head-station client as the forms see it, set by the test: TCP state, host, port, the status texts
// and traffic lines waiting, and the disconnects asked for.
#include "driver/core/HeadStationLink.h"

#include <deque>
#include <string>

namespace quandrix::test {

class FakeHeadStationLink : public HeadStationLink {
public:
    int GetTcpState() const override { return tcpState; }
    std::string GetHostText() const override { return host; }
    int GetPortNr() const override { return port; }
    void TcpDisconnect() override { ++disconnects; }
    int PopStatusText(std::string& text) override { return Pop(statusTexts, text) ? 1 : 0; }
    int GetTrafficLine(std::string& line) override
    {
        return Pop(trafficLines, line) ? static_cast<int>(line.size()) : -1;
    }

    int tcpState = 0;
    std::string host = "192.168.1.17";
    int port = 5002;
    int disconnects = 0;
    std::deque<std::string> statusTexts;
    std::deque<std::string> trafficLines;

private:
    static bool Pop(std::deque<std::string>& queue, std::string& out)
    {
        if (queue.empty())
            return false;
        out = std::move(queue.front());
        queue.pop_front();
        return true;
    }
};

} // namespace quandrix::test
