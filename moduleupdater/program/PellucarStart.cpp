/*
 * Creates the windows, applies a port given in the environment, and then shows the main form, so
 * the port is in place before the first connection.
 */
#include "moduleupdater/program/PellucarStart.h"

#include <cstdlib>
#include <string>

namespace moduleupdater {

namespace {

// The port of kServicePortVariable; 0 when it is unset or no port number.
std::uint16_t ServicePortOverride()
{
    const char* text = std::getenv(kServicePortVariable);
    if (text == nullptr || *text == '\0')
        return 0;
    char* end = nullptr;
    const unsigned long port = std::strtoul(text, &end, 10);
    // "80x" stops before its end and "65536" is out of range; both leave the client's port
    // unchanged.
    if (*end != '\0' || port == 0 || port > 65535)
        return 0;
    return static_cast<std::uint16_t>(port);
}

} // namespace

std::unique_ptr<PellucarForms> StartPellucar(const QStringList& arguments, win32::Clock& clock)
{
    auto forms = std::make_unique<PellucarForms>(arguments, clock);
    if (const std::uint16_t port = ServicePortOverride(); port != 0)
        forms->frmMain.Client().SetPort(port);
    forms->frmMain.show();
    return forms;
}

} // namespace moduleupdater
