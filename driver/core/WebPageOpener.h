#pragma once
// Opens the head station's web page "http://<host>" in the user's browser. The host comes from the
// driver configuration file, so it is checked first: only a host name or an IPv4 address is opened,
// and the browser is started with xdg-open and the address as one argument, never through a shell.
//
// "Show" and the main form's button only ask for the page (RequestWebPage); the user-interface thread
// serves the request (ServeWebPageRequest), as the program's one-shot timer does.
#include <functional>
#include <string>
#include <string_view>

namespace quandrix {

// A host name (labels of letters, digits and "-", not beginning or ending with "-", joined by ".") or
// an IPv4 address in dotted decimal; nothing else (no blanks, "/", "@", ":" or scheme).
bool IsValidHeadStationHost(std::string_view host);

// Hands an address to the desktop's browser; 0 when it was handed on.
using PageOpener = std::function<int(const std::string& url)>;

// The desktop's opener: xdg-open with the address as its one argument.
int OpenWithDesktop(const std::string& url);

// Opens "http://<host>". -1 without opening anything when the host is not valid.
int OpenHeadStationPage(std::string_view host, const PageOpener& opener = OpenWithDesktop);

// Asks the user-interface thread to open the current head station's page.
void RequestWebPage();
// Serves a pending request once: opens the page of the current head-station client while its TCP
// connection stands, nothing otherwise. True when a request was pending.
bool ServeWebPageRequest(const PageOpener& opener = OpenWithDesktop);

} // namespace quandrix
