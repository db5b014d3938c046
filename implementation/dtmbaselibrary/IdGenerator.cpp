/*
 * Hands out numeric ids from one atomic counter shared by all generator instances, and lower-case
 * UUID texts that do not touch that counter.
 */
#include "implementation/dtmbaselibrary/IdGenerator.h"

#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "platform/com/Guid.h"
#include "platform/com/HResults.h"

#include <atomic>
#include <cctype>
#include <new>
#include <string>

namespace {

std::atomic<std::uint32_t>& counter()
{
    static std::atomic<std::uint32_t> value{0};
    return value;
}

} // namespace

std::uint32_t CIdGenerator::GetId()
{
    auto& value = counter();
    std::uint32_t current = value.load();
    for (;;) {
        // Zero is skipped at the wrap: after 0xFFFFFFFE come 0xFFFFFFFF and then 1.
        const bool wraps = current == 0xFFFFFFFFu;
        const std::uint32_t next = wraps ? 1u : current + 1u;
        // A failed exchange reloads `current`, so the next round recomputes from the value another
        // thread stored. Only the thread whose exchange made the wrap logs it.
        if (value.compare_exchange_weak(current, next)) {
            if (wraps)
                GetLogger().Log(LOG_LEVEL_WARNING, _bstr_t(), DTM_LOCATION("CIdGenerator::GetId"),
                                _bstr_t("Id overflow -> 0"), _bstr_t());
            return next;
        }
    }
}

_bstr_t CIdGenerator::GetUniqueId()
{
    GUID id{};
    if (FAILED(CoCreateGuid(&id)))
        return _bstr_t();
    std::string text = com::formatGuid(id);
    // Drops the braces: 38 characters become the 36 between them.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return _bstr_t(text.c_str());
}

void CIdGenerator::SetCounter(std::uint32_t value)
{
    counter() = value;
}

CIdGenerator* CreateIdGenerator()
{
    return new (std::nothrow) CIdGenerator();
}
