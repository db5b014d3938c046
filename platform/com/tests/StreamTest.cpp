/*
 * Exercises memory streams at three levels: helpers that turn bytes into a stream and back, the
 * IStream calls themselves, and a stream as the one-time carrier of an interface pointer between
 * threads. The position is checked again and again, because it decides what the next read, write
 * or copy touches.
 */
#include "platform/com/ComPtr.h"
#include "platform/com/Persist.h"
#include "platform/com/StreamBytes.h"
#include "platform/com/tests/TestCounter.h"
#include "platform/com/ComObject.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

com::ComPtr<IStream> newStream()
{
    // A null handle asks for a new memory block, and TRUE makes the stream free that block with
    // its last reference.
    com::ComPtr<IStream> stream;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
    return stream;
}

// Returns the new absolute position, so an offset of 0 from STREAM_SEEK_CUR asks where the stream
// stands and 0 from STREAM_SEEK_END asks for its size.
ULONGLONG seek(IStream* stream, LONGLONG offset, DWORD origin)
{
    LARGE_INTEGER move{offset};
    ULARGE_INTEGER position{};
    EXPECT_EQ(stream->Seek(move, origin, &position), S_OK);
    return position.QuadPart;
}

TEST(StreamBytes, AStreamOfBytesGivesThemBackWholeAndKeepsItsPosition)
{
    // Larger than one read block, so the content is gathered over several reads.
    std::vector<std::uint8_t> bytes(10000);
    // Neighbouring bytes differ by 7 modulo 256, so a small shift in the content shows up; index
    // 37, for example, gives 259 and is stored as 3.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    const auto stream = com::streamOf(bytes);
    ASSERT_TRUE(stream);
    EXPECT_EQ(seek(stream.get(), 0, STREAM_SEEK_CUR), 0u) << "a new stream stands at its start";
    // Away from the start, so bytesOf has to read from the beginning and then put the position
    // back.
    seek(stream.get(), 123, STREAM_SEEK_SET);
    EXPECT_EQ(com::bytesOf(stream.get()), bytes);
    EXPECT_EQ(seek(stream.get(), 0, STREAM_SEEK_CUR), 123u);

    const auto empty = com::streamOf(nullptr, 0);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(com::bytesOf(empty.get()).empty());
    EXPECT_TRUE(com::bytesOf(nullptr).empty());
}

TEST(MemoryStream, ReadsWritesSeeksAndReportsItsSize)
{
    auto stream = newStream();
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
    ULONG written = 0;
    ASSERT_EQ(stream->Write(bytes, 5, &written), S_OK);
    EXPECT_EQ(written, 5u);
    EXPECT_EQ(seek(stream.get(), 0, STREAM_SEEK_CUR), 5u);

    // A read past the end delivers what is there and still answers S_OK.
    EXPECT_EQ(seek(stream.get(), -2, STREAM_SEEK_END), 3u);
    std::uint8_t buffer[8] = {};
    ULONG read = 0;
    // The stream stands at 3 of 5 bytes, so a request for 8 yields the last two, 4 and 5.
    EXPECT_EQ(stream->Read(buffer, 8, &read), S_OK);
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(buffer[0], 4);

    // Writing beyond the end fills the gap with zeros.
    seek(stream.get(), 7, STREAM_SEEK_SET);
    // The byte lands at index 7, which makes the size 8 and leaves indexes 5 and 6 as the gap.
    ASSERT_EQ(stream->Write(bytes, 1, nullptr), S_OK);
    STATSTG stat{};
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 8u);
    EXPECT_EQ(stat.type, STGTY_STREAM);
    seek(stream.get(), 5, STREAM_SEEK_SET);
    ASSERT_EQ(stream->Read(buffer, 3, &read), S_OK);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 3), (std::vector<std::uint8_t>{0, 0, 1}));

    LARGE_INTEGER before{-1};
    EXPECT_EQ(stream->Seek(before, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
    // The low 32 bits are zero, so code that cut the offset to 32 bits would take this for a seek
    // to the start.
    LARGE_INTEGER huge{0x100000000LL};
    EXPECT_EQ(stream->Seek(huge, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION) << "no stream beyond 2 GiB";
    EXPECT_EQ(CreateStreamOnHGlobal(reinterpret_cast<HGLOBAL>(1), TRUE, stream.put()), E_INVALIDARG);
}

TEST(MemoryStream, CloneSharesTheBytesWithAPositionOfItsOwn)
{
    auto stream = newStream();
    const char text[] = "abcdef";
    stream->Write(text, 6, nullptr);
    seek(stream.get(), 2, STREAM_SEEK_SET);
    com::ComPtr<IStream> clone;
    ASSERT_EQ(stream->Clone(clone.put()), S_OK);
    char c = 0;
    // The clone begins where the original stood, at index 2, and this read moves it alone to 3.
    clone->Read(&c, 1, nullptr);
    EXPECT_EQ(c, 'c');
    seek(stream.get(), 3, STREAM_SEEK_SET);
    // Overwrites the 'd' at index 3, exactly where the clone reads next.
    stream->Write("X", 1, nullptr);
    clone->Read(&c, 1, nullptr);
    EXPECT_EQ(c, 'X');

    auto target = newStream();
    seek(stream.get(), 0, STREAM_SEEK_SET);
    ULARGE_INTEGER size{4}, read{}, written{};
    ASSERT_EQ(stream->CopyTo(target.get(), size, &read, &written), S_OK);
    EXPECT_EQ(written.QuadPart, 4u);
    EXPECT_EQ(seek(target.get(), 0, STREAM_SEEK_END), 4u);
}

class Counter : public ITestCounter {
public:
    using Interfaces = com::InterfaceMap<ITestCounter>;
    // The comma operator stores the new count through value and then yields S_OK; value must not
    // be null.
    HRESULT Increment(LONG* value) override { return *value = ++count, S_OK; }
    LONG count = 0;

protected:
    ~Counter() = default;
};

TEST(Marshalling, HandsAnInterfaceToAnotherThreadOnce)
{
    com::ComPtr<ITestCounter> counter = com::makeObject<Counter>();
    IStream* stream = nullptr;
    ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(com::uuidOf<ITestCounter>(), counter.get(), &stream), S_OK);
    // CoGetInterfaceAndReleaseStream gives up one reference to the stream, even in the other
    // thread, so the second attempt needs one of its own.
    stream->AddRef(); // keep it to try a second unmarshal

    LONG seen = 0;
    std::thread other([&] {
        com::ComPtr<ITestCounter> received;
        ASSERT_EQ(CoGetInterfaceAndReleaseStream(stream, com::uuidOf<ITestCounter>(), received.putVoid()), S_OK);
        received->Increment(&seen);
    });
    other.join();
    EXPECT_EQ(seen, 1);

    void* again = nullptr;
    EXPECT_EQ(CoGetInterfaceAndReleaseStream(stream, com::uuidOf<ITestCounter>(), &again), CO_E_OBJNOTCONNECTED);

    // A plain stream carries no interface.
    auto plain = newStream();
    // detach() passes the reference on to the call, which releases the stream; keeping it in plain
    // would release it twice.
    EXPECT_EQ(CoGetInterfaceAndReleaseStream(plain.detach(), com::uuidOf<ITestCounter>(), &again), E_INVALIDARG);
    EXPECT_EQ(CoMarshalInterThreadInterfaceInStream(com::uuidOf<IPersistStreamInit>(), counter.get(), &stream),
              E_NOINTERFACE);
    // AddRef returns the count after adding, so 2 means one reference was held before; one left
    // behind by marshalling would make it 3.
    EXPECT_EQ(counter->AddRef(), 2u) << "only this test's own reference is left";
    counter->Release();
}

} // namespace
