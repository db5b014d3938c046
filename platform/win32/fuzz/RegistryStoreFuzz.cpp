// Feeds any bytes to the registry store as a hive file; what parses must write back and parse again
// to the same text.
#include "platform/win32/RegistryStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    win32::RegistryNode root;
    std::string error;
    if (!win32::RegistryStore::parse({reinterpret_cast<const char*>(data), size}, root, error))
        return 0;
    const std::string text = win32::RegistryStore::serialise(root);
    win32::RegistryNode again;
    if (!win32::RegistryStore::parse(text, again, error) || win32::RegistryStore::serialise(again) != text)
        std::abort();
    return 0;
}
