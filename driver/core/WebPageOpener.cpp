#include "driver/core/WebPageOpener.h"

#include "driver/core/HeadStationLink.h"

#include "platform/net/HostText.h"
#include "platform/win32/Shell.h"
#include "platform/win32/Win32Error.h"

#include <atomic>

namespace quandrix {

namespace {

std::atomic<bool> webPageRequested{false};

} // namespace

bool IsValidHeadStationHost(std::string_view host)
{
    return net::isHostNameOrIpv4(host);
}

int OpenWithDesktop(const std::string& url)
{
    return win32::Shell::open(url) == win32::ERROR_SUCCESS ? 0 : -1;
}

int OpenHeadStationPage(std::string_view host, const PageOpener& opener)
{
    if (!IsValidHeadStationHost(host))
        return -1;
    return opener("http://" + std::string(host));
}

void RequestWebPage()
{
    webPageRequested = true;
}

bool ServeWebPageRequest(const PageOpener& opener)
{
    if (!webPageRequested.exchange(false))
        return false;
    if (std::shared_ptr<HeadStationLink> link = CurrentHeadStation();
        link && link->GetTcpState() == HeadStationLink::TcpConnected)
        OpenHeadStationPage(link->GetHostText(), opener);
    return true;
}

} // namespace quandrix
