/*
 * Exercises stream serialisation in two layers: CStreamWrapper, which turns DWORDs, strings and
 * variants into little-endian bytes and back, and CRepository, which stores a keyed set of
 * variants through such a wrapper. Most round-trip tests write to a memory stream, compare the raw
 * bytes, rewind and read again, so both the format and the reader are pinned. The failure tests
 * feed cut or contradictory bytes and check the error id, the seek position and what the target
 * object still holds. The seek pointer is the state shared between steps: a write leaves it behind
 * the data, so a rewind must come before reading back.
 */
#include "implementation/dtmbaselibrary/Repository.h"
#include "implementation/dtmbaselibrary/StreamWrapper.h"
#include "implementation/dtmbaselibrary/tests/RecordingLogger.h"
#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"
#include "platform/com/StreamBytes.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Seeking by zero from the current position moves nothing but reports where the stream stands, so
// checks can call this between reads without disturbing them.
std::uint64_t positionOf(IStream* stream)
{
    ULARGE_INTEGER position{};
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_CUR, &position);
    return position.QuadPart;
}

// VT_BOOL has to be named because the value is a plain short, which would otherwise become a VT_I2
// variant. VARIANT_TRUE is -1, so true appears in the stream as FF FF.
_variant_t boolVariant(bool value)
{
    return _variant_t(static_cast<short>(value ? VARIANT_TRUE : VARIANT_FALSE), VT_BOOL);
}

// One value and the complete stream expected for it: a two-byte type followed by the payload.
struct VariantCase {
    const char* name;
    _variant_t value;
    Bytes bytes;
};

TEST(StreamWrapper, VariantsHaveTheirByteLayoutAndReadBack)
{
    // Built by hand so that the variant has type VT_BSTR with a null pointer. Its expected form is
    // a byte count of 0 and no terminator.
    VARIANT nullText;
    VariantInit(&nullText);
    nullText.vt = VT_BSTR;
    nullText.bstrVal = nullptr;
    // Text in a variant counts its terminator: "AB" is three UTF-16 units, so the count is 6. An
    // empty variant is written as type 0 plus an empty text, which is count 2 and just the
    // terminator. Numbers follow the type directly with no count, low byte first: the short -2 is
    // FE FF, and the double 1.0 ends in F0 3F. A null object is its type followed by sixteen zero
    // bytes.
    const std::vector<VariantCase> cases = {
        {"text", _variant_t("AB"), {0x08, 0x00, 0x06, 0x00, 0x00, 0x00, 0x41, 0x00, 0x42, 0x00, 0x00, 0x00}},
        {"null text", _variant_t(nullText), {0x08, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"long", _variant_t(5), {0x03, 0x00, 0x05, 0x00, 0x00, 0x00}},
        {"bool", boolVariant(true), {0x0B, 0x00, 0xFF, 0xFF}},
        {"empty", _variant_t(), {0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"byte", _variant_t(static_cast<unsigned char>(0xAB)), {0x11, 0x00, 0xAB}},
        {"short", _variant_t(static_cast<short>(-2)), {0x02, 0x00, 0xFE, 0xFF}},
        {"unsigned", _variant_t(0x01020304u), {0x13, 0x00, 0x04, 0x03, 0x02, 0x01}},
        {"double", _variant_t(1.0), {0x05, 0x00, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"float", _variant_t(1.0f), {0x04, 0x00, 0x00, 0x00, 0x80, 0x3F}},
        {"null object", _variant_t(static_cast<IUnknown*>(nullptr)), Bytes{0x0D, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        com::ComPtr<IStream> stream = CStreamWrapper::CreateMemoryStream();
        CStreamWrapper wrapper(stream.get());
        wrapper.WriteVariant(c.value);
        EXPECT_EQ(CStreamWrapper::GetDataSizeInBytes(stream.get()), c.bytes.size());
        EXPECT_EQ(com::bytesOf(stream.get()), c.bytes);

        // Writing left the pointer behind the value, so without this the read would start at the
        // end.
        wrapper.ResetSeekPointer();
        // The starting value 3.5 exposes a read that leaves its target untouched. In the double
        // row the type would still match, but the bytes written again would be those of 3.5
        // instead of 1.0.
        _variant_t back(3.5);
        wrapper.ReadVariant(&back);
        EXPECT_EQ(back.vt, c.value.vt);
        // The reader must consume exactly the value, or whatever follows it in a longer stream
        // would be read from the wrong place.
        EXPECT_EQ(positionOf(stream.get()), c.bytes.size());
        // The value read back writes the same bytes again.
        com::ComPtr<IStream> again = CStreamWrapper::CreateMemoryStream();
        CStreamWrapper(again.get()).WriteVariant(back);
        EXPECT_EQ(com::bytesOf(again.get()), c.bytes);
    }
}

TEST(StreamWrapper, ValuesWithoutAStreamFormAreRefused)
{
    // VT_NULL is a type of its own, distinct from VT_EMPTY, which the writer does accept.
    VARIANT nullValue;
    VariantInit(&nullValue);
    nullValue.vt = VT_NULL;
    com::ComPtr<IStream> stream = CStreamWrapper::CreateMemoryStream();
    CStreamWrapper wrapper(stream.get());
    try {
        wrapper.WriteVariant(nullValue);
        FAIL() << "VT_NULL was written";
    } catch (const CBaseException& error) {
        EXPECT_EQ(error.GetErrorId(), 522);
        // A failing HRESULT has its top bit set, so printed as a signed decimal it starts with a
        // minus sign.
        EXPECT_EQ(error.GetMessage().toUtf8().front(), '-') << "the failing result in decimal";
    }
    // The refusal must not leave the two type bytes behind, since a later reader would take them
    // for the start of a value.
    EXPECT_TRUE(com::bytesOf(stream.get()).empty());
}

TEST(StreamWrapper, TextsAndDwordsHaveTheirByteLayout)
{
    com::ComPtr<IStream> stream = CStreamWrapper::CreateMemoryStream();
    CStreamWrapper wrapper(stream.get());
    wrapper.WriteDWORD(0x11223344u);
    // Unlike text inside a variant, WriteString counts and stores no terminator: "" is just four
    // zero bytes, and "AB" has count 4 instead of 6.
    wrapper.WriteString(_bstr_t(""));
    wrapper.WriteString(_bstr_t("AB"));
    EXPECT_EQ(com::bytesOf(stream.get()), (Bytes{0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0, 4, 0, 0, 0, 0x41, 0, 0x42, 0}));

    wrapper.ResetSeekPointer();
    // Nothing in these bytes tells a DWORD from a string, so reads have to follow the order of the
    // writes.
    EXPECT_EQ(wrapper.ReadDWORD(), 0x11223344u);
    EXPECT_EQ(wrapper.ReadString(), _bstr_t(""));
    EXPECT_EQ(wrapper.ReadString(), _bstr_t("AB"));
}

// Holds just the damaged value; the loop puts a valid DWORD in front of it.
struct DamagedCase {
    const char* name;
    Bytes bytes;
};

TEST(StreamWrapper, DamagedVariantsRaiseStreamErrorAndLeaveTheStreamWhereTheValueBegan)
{
    // The rows fail at different stages. 0x7FFFFFFF announces far more text than the four bytes
    // present, 3 is no whole number of two-byte characters, and count 4 covers "A" and "B" but no
    // closing zero. The class id is refused because it is not all zero, and the 64-bit value has
    // three of its eight bytes. The last two rows carry a well-formed text "1", but their types
    // cannot be made from it.
    const std::vector<DamagedCase> cases = {
        {"no type", {0x08}},
        {"cut long", {0x03, 0x00, 0x05, 0x00}},
        {"text longer than the stream", {0x08, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x41, 0x00, 0x00, 0x00}},
        {"odd text byte count", {0x08, 0x00, 0x03, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00}},
        {"missing terminator", {0x08, 0x00, 0x04, 0x00, 0x00, 0x00, 0x41, 0x00, 0x42, 0x00}},
        {"object class id", {0x0D, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"cut 64-bit value", {0x14, 0x00, 1, 2, 3}},
        {"text of VT_NULL", {0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x31, 0x00, 0x00, 0x00}},
        {"text of a type without conversion", {0x24, 0x00, 0x04, 0x00, 0x00, 0x00, 0x31, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A valid DWORD first, so the value starts in the middle of the stream.
        Bytes bytes{1, 0, 0, 0};
        bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
        com::ComPtr<IStream> stream = com::streamOf(bytes);
        CStreamWrapper wrapper(stream.get());
        // Moves the pointer to 4, the position each failed read has to return to.
        wrapper.ReadDWORD();
        // Starts out as a number so that the VT_EMPTY check proves the failing read cleared the
        // target.
        _variant_t value(7);
        try {
            wrapper.ReadVariant(&value);
            FAIL() << "no error";
        } catch (const CBaseException& error) {
            EXPECT_EQ(error.GetErrorId(), 522);
        }
        EXPECT_EQ(value.vt, VT_EMPTY);
        EXPECT_EQ(positionOf(stream.get()), 4u);
    }
}

TEST(StreamWrapper, WithoutAStreamEveryOperationFails)
{
    CStreamWrapper wrapper(nullptr);
    // Folds each outcome into one number: the id of a CBaseException, -1 for a _com_error with
    // E_POINTER, -2 for another _com_error, and 0 when nothing was thrown. An operation that
    // silently succeeds therefore fails its check too.
    auto idOf = [](auto&& operation) -> int {
        try {
            operation();
        } catch (const CBaseException& error) {
            return error.GetErrorId();
        } catch (const _com_error& error) {
            return error.Error() == E_POINTER ? -1 : -2;
        }
        return 0;
    };
    _variant_t value;
    // Three kinds of answer are fixed here. The plain operations report 528, the variant
    // operations report 522 as they do for damaged data, and ResetSeekPointer and the static
    // functions raise E_POINTER as a _com_error.
    EXPECT_EQ(idOf([&] { wrapper.ReadDWORD(); }), 528);
    EXPECT_EQ(idOf([&] { wrapper.WriteDWORD(1); }), 528);
    EXPECT_EQ(idOf([&] { wrapper.StoreSeekPointer(); }), 528);
    EXPECT_EQ(idOf([&] { wrapper.RestoreSeekPointer(); }), 528);
    EXPECT_EQ(idOf([&] { wrapper.FindInitialReadPosition(); }), 528);
    EXPECT_EQ(idOf([&] { wrapper.ReadString(); }), 528);
    EXPECT_EQ(idOf([&] { wrapper.ReadVariant(&value); }), 522);
    EXPECT_EQ(idOf([&] { wrapper.WriteVariant(value); }), 522);
    EXPECT_EQ(idOf([&] { wrapper.ResetSeekPointer(); }), -1);
    EXPECT_EQ(idOf([&] { CStreamWrapper::GetDataSizeInBytes(nullptr); }), -1);
    EXPECT_EQ(idOf([&] { CStreamWrapper::CopyStreamBlock(nullptr, nullptr, 1); }), -1);
}

// A stream that answers S_FALSE for a read it cannot fill, as file streams do.
class StrictStream : public IStream {
public:
    using Interfaces = com::InterfaceMap<IStream, ISequentialStream>;
    // Holds a reference to the inner stream for its whole life; the data and the seek position
    // live there, and this class alters just the result of Read.
    explicit StrictStream(com::ComPtr<IStream> inner) : inner_(std::move(inner)) {}
    HRESULT Read(void* buffer, ULONG size, ULONG* read) override
    {
        const HRESULT result = inner_->Read(buffer, size, read);
        // With two bytes left and four requested, the inner S_OK becomes S_FALSE while the count
        // stays 2. Failures pass through unchanged. The count pointer is dereferenced here, so a
        // caller may not pass null.
        return SUCCEEDED(result) && *read < size ? S_FALSE : result;
    }
    HRESULT Write(const void* buffer, ULONG size, ULONG* written) override { return inner_->Write(buffer, size, written); }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override
    {
        return inner_->Seek(move, origin, position);
    }
    HRESULT SetSize(ULARGE_INTEGER size) override { return inner_->SetSize(size); }
    HRESULT CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override
    {
        return inner_->CopyTo(target, size, read, written);
    }
    HRESULT Commit(DWORD flags) override { return inner_->Commit(flags); }
    HRESULT Revert() override { return inner_->Revert(); }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG* statistics, DWORD flags) override { return inner_->Stat(statistics, flags); }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

protected:
    // Protected, so the object cannot be a local variable or be deleted from outside; the test
    // creates it through com::makeObject.
    ~StrictStream() = default;

private:
    com::ComPtr<IStream> inner_;
};

TEST(StreamWrapper, AShortDwordCountsOnlyWhenTheStreamReportsSuccess)
{
    // The temporary ComPtr is gone after this statement, so the read below depends on the wrapper
    // holding its own reference to the stream. The bytes 34 12 fill the low half of the DWORD,
    // giving 0x00001234.
    CStreamWrapper lenient(com::streamOf({0x34, 0x12}).get());
    EXPECT_EQ(lenient.ReadDWORD(), 0x1234u) << "the missing high bytes are zero";

    // The same two bytes, but now reported with S_FALSE. That is a success code to SUCCEEDED, so
    // the wrapper has to tell it apart from S_OK to raise the error.
    com::ComPtr<IStream> strict = com::makeObject<StrictStream>(com::streamOf({0x34, 0x12}));
    CStreamWrapper wrapper(strict.get());
    try {
        wrapper.ReadDWORD();
        FAIL() << "no error";
    } catch (const CBaseException& error) {
        EXPECT_EQ(error.GetErrorId(), 522);
        EXPECT_EQ(error.GetMessage(), _bstr_t("1")) << "S_FALSE in decimal";
        EXPECT_NE(error.GetLocation().toUtf8().find("CStreamWrapper::ReadDWORD"), std::string::npos);
    }
}

TEST(StreamWrapper, InitialReadPositionByWhereTheStreamStands)
{
    // The logger is not passed to the wrapper, yet it receives the wrapper's entries, so it must
    // stay alive across all the cases.
    dtmtest::RecordingLogger logger;
    const Bytes bytes{1, 2, 3, 4, 5, 6};
    struct Case {
        std::int64_t start;
        std::uint64_t readFrom;
        std::size_t entries;
    };
    // At 0 nothing is logged. At 6, the end of the six bytes, the pointer goes back to 0 and two
    // entries appear. At 2 it stays put, with one entry.
    for (const Case& c : {Case{0, 0, 0}, Case{6, 0, 2}, Case{2, 2, 1}}) {
        SCOPED_TRACE(c.start);
        logger.entries.clear();
        com::ComPtr<IStream> stream = com::streamOf(bytes);
        LARGE_INTEGER move{};
        move.QuadPart = c.start;
        stream->Seek(move, STREAM_SEEK_SET, nullptr);
        CStreamWrapper wrapper(stream.get());
        wrapper.FindInitialReadPosition();
        EXPECT_EQ(positionOf(stream.get()), c.readFrom);
        // This assertion ends the test on a mismatch, which protects the indexed accesses below.
        ASSERT_EQ(logger.entries.size(), c.entries);
        if (c.entries > 0) {
            EXPECT_EQ(logger.entries[0].level, 2);
            EXPECT_EQ(logger.entries[0].text, u"Stream pointer is not 0!");
        }
        if (c.entries > 1) {
            EXPECT_EQ(logger.entries[1].text, u"Stream pointer was at the end of the stream. Set pointer to 0!");
        }
        if (c.start == 2) {
            // No StoreSeekPointer call was made, so returning from the end to 2 shows that
            // FindInitialReadPosition stored the position itself.
            stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_END, nullptr);
            wrapper.RestoreSeekPointer();
            EXPECT_EQ(positionOf(stream.get()), 2u) << "the position was kept";
        }
    }
}

TEST(StreamWrapper, CopyStreamBlockCopiesWhatTheSourceHolds)
{
    Bytes bytes(100000);
    // The pattern repeats after 256 bytes because 7 is odd, so a block that is shifted or lost by
    // a smaller distance shows up in the comparison.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    com::ComPtr<IStream> source = com::streamOf(bytes);
    com::ComPtr<IStream> target = CStreamWrapper::CreateMemoryStream();
    EXPECT_EQ(CStreamWrapper::CopyStreamBlock(source.get(), target.get(), 70000), 70000u);
    // The source pointer stands at 70000 after the first call. Asking for more than remains is no
    // error: the result is the 30000 bytes actually copied, appended to the target.
    EXPECT_EQ(CStreamWrapper::CopyStreamBlock(source.get(), target.get(), 0xFFFFFFFFu), 30000u);
    EXPECT_EQ(com::bytesOf(target.get()), bytes);
}

TEST(Repository, WritesInKeyOrderAndReadsBackEqual)
{
    CRepository repository;
    EXPECT_TRUE(repository.IsDirty());
    // Inserted as "b" then "a", so that the expected bytes prove ordering by key and not by
    // insertion.
    repository.SetItem(_bstr_t("b"), _variant_t(5));
    repository.SetItem(_bstr_t("a"), boolVariant(true));

    com::ComPtr<IStream> stream = CStreamWrapper::CreateMemoryStream();
    CStreamWrapper wrapper(stream.get());
    repository.WriteToStream(wrapper);
    EXPECT_TRUE(repository.IsDirty()) << "writing changes nothing";
    EXPECT_EQ(com::bytesOf(stream.get()), (Bytes{2, 0, 0, 0,                       // count
                                              2, 0, 0, 0, 0x61, 0,              // "a"
                                              0x0B, 0, 0xFF, 0xFF,              // VT_BOOL true
                                              2, 0, 0, 0, 0x62, 0,              // "b"
                                              0x03, 0, 5, 0, 0, 0}));           // VT_I4 5

    CRepository loaded;
    // Reading merges into what is already there: "c" is not in the stream and stays, "a" is
    // overwritten together with its type, and "b" is added.
    loaded.SetItem(_bstr_t("c"), _variant_t("kept"));
    loaded.SetItem(_bstr_t("a"), _variant_t("replaced"));
    wrapper.ResetSeekPointer();
    loaded.ReadFromStream(wrapper);
    // A complete read clears the flag, even though the SetItem calls above had changed the
    // repository.
    EXPECT_FALSE(loaded.IsDirty());
    EXPECT_EQ(static_cast<int>(loaded.GetItem(_bstr_t("b"))), 5);
    EXPECT_EQ(loaded.GetItem(_bstr_t("a")).vt, VT_BOOL);
    EXPECT_EQ(_bstr_t(loaded.GetItem(_bstr_t("c"))), _bstr_t("kept"));

    loaded.SetItem(_bstr_t("d"), _variant_t(1));
    EXPECT_TRUE(loaded.IsDirty());
}

TEST(Repository, AbsentKeysAndEmptyStreams)
{
    CRepository repository;
    try {
        // Looking up an unknown key throws; it neither returns an empty variant nor creates the
        // item.
        repository.GetItem(_bstr_t("x"));
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "CRepository: Item not found");
    }
    // A count of 0 is a valid stream. The new repository starts dirty, so the cleared flag shows
    // that the read ran to its end.
    CStreamWrapper empty(com::streamOf({0, 0, 0, 0}).get());
    repository.ReadFromStream(empty);
    EXPECT_FALSE(repository.IsDirty());
}

TEST(Repository, ADamagedStreamKeepsWhatWasReadAndStaysDirty)
{
    // A count far beyond what the stream holds is refused before anything is read.
    CRepository huge;
    // A new repository is dirty, so the flag is cleared first; otherwise the later check could not
    // show whether the read touched it.
    huge.ClearDirty();
    CStreamWrapper hugeCount(com::streamOf({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}).get());
    try {
        huge.ReadFromStream(hugeCount);
        FAIL() << "no error";
    } catch (const CBaseException& error) {
        EXPECT_EQ(error.GetErrorId(), 522);
    }
    EXPECT_FALSE(huge.IsDirty()) << "nothing was read";

    // The second item's value is cut: the first stays.
    CRepository repository;
    repository.ClearDirty();
    // Count 2, then key "a" with the VT_I4 value 5, then key "b" whose value has its type but one
    // of four data bytes.
    CStreamWrapper cut(com::streamOf({2, 0, 0, 0, 2, 0, 0, 0, 0x61, 0, 0x03, 0, 5, 0, 0, 0, 2, 0, 0, 0, 0x62, 0, 0x03, 0, 5}).get());
    EXPECT_THROW(repository.ReadFromStream(cut), CBaseException);
    EXPECT_EQ(static_cast<int>(repository.GetItem(_bstr_t("a"))), 5);
    EXPECT_THROW(repository.GetItem(_bstr_t("b")), std::runtime_error);
    // The item "a" arrived before the failure, so the contents differ from the clean state and the
    // flag has to say so.
    EXPECT_TRUE(repository.IsDirty());
}

} // namespace
