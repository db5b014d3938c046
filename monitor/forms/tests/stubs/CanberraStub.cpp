// A stand-in for the desktop's event-sound library: it writes each call to the file named by
// CANBERRA_STUB_LOG ("create", "play <key>=<value> ...", "destroy") and refuses to play when
// CANBERRA_STUB_REFUSE is set, as the library does without a sound server.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Record(const std::string& line)
{
    const char* path = std::getenv("CANBERRA_STUB_LOG");
    if (!path)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

int context;

} // namespace

extern "C" {

int ca_context_create(void** c)
{
    *c = &context;
    Record("create");
    return 0;
}

int ca_context_destroy(void*)
{
    Record("destroy");
    return 0;
}

int ca_context_play(void*, std::uint32_t id, ...)
{
    std::string line = "play";
    va_list arguments;
    va_start(arguments, id);
    while (const char* key = va_arg(arguments, const char*)) {
        const char* value = va_arg(arguments, const char*);
        line += std::string(" ") + key + "=" + (value ? value : "");
    }
    va_end(arguments);
    Record(line);
    return std::getenv("CANBERRA_STUB_REFUSE") ? -1 : 0;
}

}
