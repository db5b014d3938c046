/*
 * Puts together the version text and the driver's own refusals from the constants in the header,
 * without keeping any state.
 */
#include "driver/core/DriverTexts.h"

#include "driver/common/QvmLanguage.h"

#include <cstdio>

namespace quandrix {

std::string GetVersionText(bool withBuild)
{
    std::string text(version::ProductName);
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, " V%u.%u.%u", version::Major, version::Minor, version::Release);
    text += numbers;
    if (withBuild) {
        std::snprintf(numbers, sizeof numbers, ".%04u", version::Build);
        text += numbers;
    }
    return text;
}

std::string_view GetProductName()
{
    return version::ProductName;
}

namespace driverreply {

std::string ClientRoleRequired(std::string_view commandWord)
{
    std::string text = "#";
    text += commandWord;
    text += " Error,\"Client role not set\"";
    return text;
}

std::string MessageTooLong(std::string_view message)
{
    // The length 2 is given because the set contains a null character, which would otherwise end
    // it after the blank. A message "SetData 1 2" yields "SetData", and one without either
    // character is taken whole before the cut.
    std::string_view word = message.substr(0, message.find_first_of(std::string_view(" \0", 2)));
    return reply::WrongFormat(word.substr(0, pipelimit::EchoedWordLength));
}

} // namespace driverreply

} // namespace quandrix
