// The answer dispatch fed with arbitrary pipe messages: every answer line is outside input.
#include "implementation/dtm/adapter/QVMAdapter.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CQVMAdapter adapter(nullptr, 1, 1, 1, 1);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    adapter.HandleResponse(_bstr_t::fromUtf8(text));
    return 0;
}
