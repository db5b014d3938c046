/*
 * Turns the head-station client's state and waiting texts into plain values for the forms, keeping
 * nothing between calls.
 */
#include "driver/forms/ConnectionStatus.h"

#include "driver/core/HeadStationLink.h"
#include "driver/forms/FormTexts.h"

namespace quandrix {

ConnectionStatus DescribeConnection(const HeadStationLink* link)
{
    using namespace forms;
    // Without a client the state counts as 0, which passes both tests below and ends at the red
    // result, so a null link is not followed.
    const int state = link != nullptr ? link->GetTcpState() : 0;
    if (state == 1 || state == 2)
        return {std::string(mainform::Connecting), link->GetHostText(), std::to_string(link->GetPortNr()),
                colour::Yellow};
    if (state == HeadStationLink::TcpConnected)
        return {std::string(mainform::Connected), link->GetHostText(), std::to_string(link->GetPortNr()),
                colour::Lime};
    return {std::string(mainform::NotConnected), std::string(mainform::NoAddress), std::string(mainform::NoAddress),
            colour::Red};
}

std::optional<std::string> NextMasterStatus(HeadStationLink* link)
{
    if (link == nullptr)
        return std::string();
    std::string text;
    if (link->PopStatusText(text) != 1)
        return std::nullopt;
    // Cuts by bytes: a text of 300 keeps its first 256.
    if (text.size() > forms::masterstatus::MaxStatusText)
        text.resize(forms::masterstatus::MaxStatusText);
    return text;
}

} // namespace quandrix
