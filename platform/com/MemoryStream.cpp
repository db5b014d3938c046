/*
 * Keeps byte streams in memory and uses a special one to carry an interface pointer between
 * threads. A stream and its clones share one block of bytes, whose lock guards both the bytes and
 * each stream's own position. The helpers in com turn byte arrays into streams and back through
 * ordinary IStream calls. For a pointer transfer, the sending thread packs the interface into a
 * stream, and the receiving thread unpacks it once and gives up the stream in the same call.
 */
#include "platform/com/ComObject.h"
#include "platform/com/Marshal.h"
#include "platform/com/Stream.h"
#include "platform/com/StreamBytes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Memory streams stay below 2 GiB; a write beyond fails instead of asking for any size a caller's
// seek position implies.
constexpr ULONGLONG maximumSize = 0x7FFFFFFFull;

// Owned jointly by a stream and its clones and freed with the last of them. A write through one is
// seen by the others, so the lock belongs to the bytes and not to a stream.
struct SharedBytes {
    std::mutex lock;
    std::vector<std::uint8_t> bytes;
};

// Answers IAgileObject, so marshalInterface passes the pointer itself to other apartments and
// calls may come from several threads at once.
class MemoryStream : public IStream {
public:
    using Interfaces = com::InterfaceMap<IStream, com::As<ISequentialStream, IStream>, com::As<IAgileObject, IStream>>;

    explicit MemoryStream(std::shared_ptr<SharedBytes> data, ULONGLONG position = 0)
        : data_(std::move(data)), position_(position)
    {
    }

    HRESULT Read(void* buffer, ULONG size, ULONG* read) override
    {
        if (buffer == nullptr && size > 0)
            return STG_E_INVALIDPOINTER;
        std::lock_guard lock(data_->lock);
        // The test keeps the unsigned subtraction from wrapping when the position is past the end.
        // With 10 bytes, position 7 and a request for 8, three bytes are copied and the call still
        // answers S_OK; only the count shows the end.
        const ULONGLONG available = position_ < data_->bytes.size() ? data_->bytes.size() - position_ : 0;
        const ULONG count = static_cast<ULONG>(std::min<ULONGLONG>(available, size));
        if (count > 0)
            std::memcpy(buffer, data_->bytes.data() + position_, count);
        position_ += count;
        if (read != nullptr)
            *read = count;
        return S_OK;
    }

    HRESULT Write(const void* buffer, ULONG size, ULONG* written) override
    {
        if (written != nullptr)
            *written = 0;
        if (buffer == nullptr && size > 0)
            return STG_E_INVALIDPOINTER;
        std::lock_guard lock(data_->lock);
        // Cannot overflow: the position never exceeds 0x7FFFFFFF and size has 32 bits, while the
        // sum has 64.
        const ULONGLONG end = position_ + size;
        if (end > maximumSize)
            return STG_E_MEDIUMFULL;
        // Grown before copying, so a failed allocation leaves bytes and position as they were. The
        // gap after a seek past the end becomes zeros: with 4 bytes and position 10, writing 2
        // gives 12 bytes, of which 4 to 9 are zero.
        try {
            if (end > data_->bytes.size())
                data_->bytes.resize(end);
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
        if (size > 0)
            std::memcpy(data_->bytes.data() + position_, buffer, size);
        position_ = end;
        if (written != nullptr)
            *written = size;
        return S_OK;
    }

    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override
    {
        std::lock_guard lock(data_->lock);
        // Summed in floating point so that an extreme move can neither overflow nor wrap below
        // zero. With 10 bytes, a move of -3 from the end gives 7; a move of -11 is refused and the
        // position stays.
        long double base;
        switch (origin) {
        case STREAM_SEEK_SET: base = 0; break;
        case STREAM_SEEK_CUR: base = static_cast<long double>(position_); break;
        case STREAM_SEEK_END: base = static_cast<long double>(data_->bytes.size()); break;
        default: return STG_E_INVALIDFUNCTION;
        }
        const long double target = base + static_cast<long double>(move.QuadPart);
        if (target < 0 || target > static_cast<long double>(maximumSize))
            return STG_E_INVALIDFUNCTION;
        position_ = static_cast<ULONGLONG>(target);
        if (newPosition != nullptr)
            newPosition->QuadPart = position_;
        return S_OK;
    }

    HRESULT SetSize(ULARGE_INTEGER newSize) override
    {
        if (newSize.QuadPart > maximumSize)
            return STG_E_MEDIUMFULL;
        std::lock_guard lock(data_->lock);
        try {
            // Growth appends zeros. No position is adjusted, so after shrinking, this stream or a
            // clone may stand past the end.
            data_->bytes.resize(newSize.QuadPart);
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
        return S_OK;
    }

    HRESULT CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override
    {
        if (target == nullptr)
            return STG_E_INVALIDPOINTER;
        // Copied out under the lock but written after it is dropped: the target may be a clone,
        // whose Write takes the same non-recursive lock and would deadlock.
        std::vector<std::uint8_t> chunk;
        {
            std::lock_guard lock(data_->lock);
            const ULONGLONG available = position_ < data_->bytes.size() ? data_->bytes.size() - position_ : 0;
            const ULONGLONG count = std::min<ULONGLONG>(available, size.QuadPart);
            chunk.assign(data_->bytes.begin() + static_cast<std::ptrdiff_t>(position_),
                         data_->bytes.begin() + static_cast<std::ptrdiff_t>(position_ + count));
            position_ += count;
        }
        ULONG done = 0;
        const HRESULT hr = target->Write(chunk.data(), static_cast<ULONG>(chunk.size()), &done);
        if (read != nullptr)
            read->QuadPart = chunk.size();
        if (written != nullptr)
            written->QuadPart = done;
        return hr;
    }

    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

    HRESULT Stat(STATSTG* statistics, DWORD) override
    {
        if (statistics == nullptr)
            return STG_E_INVALIDPOINTER;
        *statistics = STATSTG{};
        statistics->type = STGTY_STREAM;
        std::lock_guard lock(data_->lock);
        statistics->cbSize.QuadPart = data_->bytes.size();
        return S_OK;
    }

    HRESULT Clone(IStream** copy) override
    {
        if (copy == nullptr)
            return STG_E_INVALIDPOINTER;
        // Read under the lock, as another thread may be moving it. The clone starts at this
        // position and then moves independently over the same bytes.
        ULONGLONG position;
        {
            std::lock_guard lock(data_->lock);
            position = position_;
        }
        return com::createObject<MemoryStream>(IID_IStream, reinterpret_cast<void**>(copy), data_, position);
    }

protected:
    ~MemoryStream() = default;

private:
    std::shared_ptr<SharedBytes> data_;
    ULONGLONG position_; // guarded by data_->lock
};

// The interface a marshalling stream carries; private to this file, so no other stream is
// mistaken for one.
class IMarshalledInterface : public IUnknown {
public:
    virtual HRESULT TakeInterface(REFIID iid, void** object) = 0;

protected:
    ~IMarshalledInterface() = default;
};

} // namespace

ZX_COM_INTERFACE_ID(IMarshalledInterface, "{6B7D2E41-0C5A-4F0E-9D2B-3A1F8C7E5D10}");

namespace {

// The packet travels beside the bytes, not in them, so reading this stream finds nothing. Being
// agile, the stream reaches the receiving thread as a plain pointer.
class MarshalStream : public MemoryStream, public IMarshalledInterface {
public:
    using Interfaces =
        com::InterfaceMap<IStream, com::As<ISequentialStream, IStream>, com::As<IAgileObject, IStream>, IMarshalledInterface>;

    explicit MarshalStream(com::Marshalled object) : MemoryStream(std::make_shared<SharedBytes>()), object_(std::move(object)) {}

    HRESULT TakeInterface(REFIID iid, void** object) override
    {
        // The swap empties object_, so of two racing callers one gets the packet and the other
        // CO_E_OBJNOTCONNECTED. Unpacking happens outside the lock because it may call into the
        // object's apartment and wait. The packet is used up even if unpacking fails.
        com::Marshalled held;
        {
            std::lock_guard lock(lock_);
            std::swap(held, object_);
        }
        if (held.empty())
            return CO_E_OBJNOTCONNECTED;
        return com::unmarshalInterface(held, iid, object);
    }

protected:
    ~MarshalStream() = default;

private:
    std::mutex lock_;
    com::Marshalled object_;
};

} // namespace

// Accepts only a null handle; the stream starts empty with bytes of its own, and the BOOL has no
// effect.
HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL, IStream** stream)
{
    if (stream == nullptr)
        return E_INVALIDARG;
    *stream = nullptr;
    if (memory != nullptr)
        return E_INVALIDARG;
    return com::createObject<MemoryStream>(IID_IStream, reinterpret_cast<void**>(stream), std::make_shared<SharedBytes>());
}

namespace com {

ComPtr<IStream> streamOf(const std::uint8_t* data, std::size_t size)
{
    ComPtr<IStream> stream;
    if (size > maximumSize || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put())))
        return nullptr;
    ULONG written = 0;
    if (size != 0 && (FAILED(stream->Write(data, static_cast<ULONG>(size), &written)) || written != size))
        return nullptr;
    // Write left the position at the end; rewinding lets the receiver read from the first byte.
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    return stream;
}

ComPtr<IStream> streamOf(const std::vector<std::uint8_t>& bytes)
{
    return streamOf(bytes.data(), bytes.size());
}

std::vector<std::uint8_t> bytesOf(IStream* stream)
{
    std::vector<std::uint8_t> bytes;
    ULARGE_INTEGER position{};
    if (stream == nullptr || FAILED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &position)) ||
        FAILED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr)))
        return bytes;
    std::uint8_t block[4096];
    ULONG read = 0;
    // For example, 10000 bytes arrive as 4096, 4096 and 1808, and a fourth Read of 0 ends the
    // loop. The caller's position is then restored.
    while (SUCCEEDED(stream->Read(block, sizeof block, &read)) && read != 0)
        bytes.insert(bytes.end(), block, block + read);
    LARGE_INTEGER back{};
    back.QuadPart = static_cast<LONGLONG>(position.QuadPart);
    stream->Seek(back, STREAM_SEEK_SET, nullptr);
    return bytes;
}

} // namespace com

// Call it in the apartment the object belongs to, because marshalInterface ties a new stub to the
// calling thread.
HRESULT CoMarshalInterThreadInterfaceInStream(REFIID iid, IUnknown* object, IStream** stream)
{
    if (stream == nullptr)
        return E_INVALIDARG;
    *stream = nullptr;
    if (object == nullptr)
        return E_INVALIDARG;
    com::Marshalled marshalled;
    const HRESULT hr = com::marshalInterface(iid, object, marshalled);
    if (FAILED(hr))
        return hr;
    return com::createObject<MarshalStream>(IID_IStream, reinterpret_cast<void**>(stream), std::move(marshalled));
}

HRESULT CoGetInterfaceAndReleaseStream(IStream* stream, REFIID iid, void** object)
{
    if (object == nullptr)
        return E_INVALIDARG;
    *object = nullptr;
    if (stream == nullptr)
        return E_INVALIDARG;
    com::ComPtr<IMarshalledInterface> marshalled;
    HRESULT hr = stream->QueryInterface(com::uuidOf<IMarshalledInterface>(), marshalled.putVoid());
    if (SUCCEEDED(hr))
        hr = marshalled->TakeInterface(iid, object);
    else
        hr = E_INVALIDARG;
    // Gives up the caller's reference whether or not the interface was obtained, even for a stream
    // of another kind, so the caller must not use the stream again.
    stream->Release();
    return hr;
}
