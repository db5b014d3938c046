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

// Hands an address to the desktop's browser; 0 when it was handed on, else -1 with the reason in
// `message`.
using PageOpener = std::function<int(const std::string& url, std::string& message)>;

// The desktop's opener: xdg-open with the address as its one argument (win32::Shell::open: an opener
// that ends with an error at once is a failure, with what it wrote as the message).
int OpenWithDesktop(const std::string& url, std::string& message);

// Opens "http://<host>". -1 without opening anything when the host is not valid; the opener's result
// otherwise, with its message in `message`.
int OpenHeadStationPage(std::string_view host, std::string& message, const PageOpener& opener = OpenWithDesktop);

// Asks the user-interface thread to open the current head station's page.
void RequestWebPage();
// A page that could not be opened: its address and the reason.
using PageFailure = std::function<void(const std::string& url, const std::string& message)>;

// Serves a pending request once: opens the page of the current head-station client while its TCP
// connection stands, nothing otherwise; a page that could not be opened goes to `failed`. True when
// a request was pending.
bool ServeWebPageRequest(const PageOpener& opener = OpenWithDesktop, const PageFailure& failed = {});

} // namespace quandrix
