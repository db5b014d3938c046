// Outside bytes through the data-set readers of the stream wrapper: a repository (count, keys and
// VARIANTs) as the frame application's stream may hold it. Every failure must be a framework or
// standard exception; what was read back must write again without failing.
#include "implementation/dtmbaselibrary/Repository.h"
#include "implementation/dtmbaselibrary/StreamWrapper.h"
#include "platform/com/StreamBytes.h"

#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const com::ComPtr<IStream> stream = com::streamOf(data, size);
    if (!stream)
        return 0;
    CStreamWrapper wrapper(stream.get());
    CRepository repository;
    try {
        repository.ReadFromStream(wrapper);
    } catch (const CBaseException&) {
    } catch (const std::exception&) {
    }
    try {
        com::ComPtr<IStream> copy = CStreamWrapper::CreateMemoryStream();
        CStreamWrapper out(copy.get());
        repository.WriteToStream(out);
    } catch (...) {
        std::abort();
    }
    return 0;
}
