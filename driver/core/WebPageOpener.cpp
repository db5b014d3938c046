/*
 * Turns a wish for the head station's web page, kept in one atomic flag, into a browser call: one
 * thread sets the flag, and a later ServeWebPageRequest takes it, reads the host from the current
 * link and hands the checked address to the opener.
 */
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

int OpenWithDesktop(const std::string& url, std::string& message)
{
    return win32::Shell::open(url, message) == win32::ERROR_SUCCESS ? 0 : -1;
}

int OpenHeadStationPage(std::string_view host, std::string& message, const PageOpener& opener)
{
    message.clear();
    if (!IsValidHeadStationHost(host)) {
        message = "not a host name or IPv4 address: \"" + std::string(host) + "\"";
        return -1;
    }
    return opener("http://" + std::string(host), message);
}

void RequestWebPage()
{
    webPageRequested = true;
}

bool ServeWebPageRequest(const PageOpener& opener, const PageFailure& failed)
{
    // The exchange reads and clears the flag in one step, so several requests made before this
    // call open one page. The request is used up even when no link is connected.
    if (!webPageRequested.exchange(false))
        return false;
    const std::shared_ptr<HeadStationLink> link = CurrentHeadStation();
    if (!link || link->GetTcpState() != HeadStationLink::TcpConnected)
        return true;
    const std::string host = link->GetHostText();
    std::string message;
    if (OpenHeadStationPage(host, message, opener) != 0 && failed)
        failed("http://" + host, message);
    return true;
}

} // namespace quandrix
