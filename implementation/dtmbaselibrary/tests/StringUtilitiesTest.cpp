/*
 * Pins the behaviour of CStringUtilities in two areas: pure text operations, checked through
 * tables of input and expected result, and a stream format of a four-byte length followed by
 * UTF-16 data. The stream tests first fix the bytes and read them back from a rewound memory
 * stream, then feed damaged lengths. A stub stream whose reads and writes fail finally shows how
 * an HRESULT ends up in the exception text.
 */
#include "implementation/dtmbaselibrary/tests/TestPrinters.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComObject.h"
#include "platform/com/StreamBytes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

TEST(StringUtilities, TextOperations)
{
    using S = CStringUtilities;
    // The result is computed while the table is being built, so an operation that throws ends the
    // test before any row is compared.
    struct Case {
        const char* name;
        _bstr_t result;
        const char16_t* expected;
    };
    // Several rows fix edge behaviour. TrimRight stops at the first character, so two blanks leave
    // one, while TrimLeft leaves none. AfterLast steps over one character whatever the separator's
    // length: the last "::" of "A::B::C" is at 4, so the result starts at 5 with ":C". BeforeFirst
    // takes its second argument as a set, so "=" at 3 ends the text before ";" does. Mid yields
    // nothing unless the whole range fits: 4 + 3 exceeds 6. For 2 + 0xFFFFFFFF a 32-bit sum would
    // wrap to 1 and seem to fit.
    const Case cases[] = {
        {"TrimLeft blanks", S::TrimLeft(_bstr_t("  ")), u""},
        {"TrimLeft", S::TrimLeft(_bstr_t("\t\r\n x ")), u"x "},
        {"TrimRight blanks keeps one", S::TrimRight(_bstr_t("  ")), u" "},
        {"TrimRight", S::TrimRight(_bstr_t(" x \t\r\n")), u" x"},
        {"ToLower", S::ToLower(_bstr_t(u"ÄÖÜ ABC ΩMEGA ДОМ")), u"äöü abc ωmega дом"},
        {"ToUpper", S::ToUpper(_bstr_t(u"äöü abc ÿ ž")), u"ÄÖÜ ABC Ÿ Ž"},
        {"ReplaceFirst", S::ReplaceFirst(_bstr_t("HRESULT={0} {0}"), _bstr_t("{0}"), _bstr_t("-1")),
         u"HRESULT=-1 {0}"},
        {"ReplaceFirst absent", S::ReplaceFirst(_bstr_t("abc"), _bstr_t("x"), _bstr_t("y")), u"abc"},
        {"AfterLast", S::AfterLast(_bstr_t("a.b.c"), _bstr_t(".")), u"c"},
        {"AfterLast two characters", S::AfterLast(_bstr_t("A::B::C"), _bstr_t("::")), u":C"},
        {"AfterLast absent", S::AfterLast(_bstr_t("abc"), _bstr_t("/")), u"abc"},
        {"BeforeFirst", S::BeforeFirst(_bstr_t("key=value;x"), _bstr_t(";=")), u"key"},
        {"BeforeFirst absent", S::BeforeFirst(_bstr_t("abc"), _bstr_t(";")), u"abc"},
        {"Mid", S::Mid(_bstr_t("abcdef"), 2, 3), u"cde"},
        {"Mid to the end", S::Mid(_bstr_t("abcdef"), 4, 2), u"ef"},
        {"Mid too short", S::Mid(_bstr_t("abcdef"), 4, 3), u""},
        {"Mid no overflow", S::Mid(_bstr_t("abcdef"), 2, 0xFFFFFFFFu), u""},
        {"Join both", S::JoinWithSeparator(_bstr_t("a/"), _bstr_t("/b"), _bstr_t("/")), u"a/b"},
        {"Join neither", S::JoinWithSeparator(_bstr_t("a"), _bstr_t("b"), _bstr_t("/")), u"a/b"},
        {"Join one", S::JoinWithSeparator(_bstr_t("a"), _bstr_t("/b"), _bstr_t("/")), u"a/b"},
        {"Join without separator", S::JoinWithSeparator(_bstr_t("a"), _bstr_t("b"), _bstr_t()), u"ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;

    // The last argument chooses whether case is ignored, and that has to cover letters beyond
    // ASCII such as Ä.
    EXPECT_TRUE(S::IsEqual(_bstr_t(u"Profibus DP/V1 Ä"), _bstr_t(u"PROFIBUS dp/v1 ä"), true));
    EXPECT_FALSE(S::IsEqual(_bstr_t("abc"), _bstr_t("ABC"), false));
    EXPECT_FALSE(S::IsEqual(_bstr_t("abc"), _bstr_t("abcd"), true));
    // A default _bstr_t holds no string at all, yet it counts as equal to an empty one, and every
    // text contains it.
    EXPECT_TRUE(S::IsEqual(_bstr_t(), _bstr_t(""), false));
    EXPECT_TRUE(S::Contains(_bstr_t("abc"), _bstr_t()));
    EXPECT_TRUE(S::StartsWith(_bstr_t("abc"), _bstr_t("ab")));
    EXPECT_FALSE(S::StartsWith(_bstr_t("cabc"), _bstr_t("ab")));
    // The pattern also occurs at 0, so a test based on the first match would give the wrong
    // answer. In the next line the pattern is longer than the text, which must yield false and not
    // a start position below zero.
    EXPECT_TRUE(S::EndsWith(_bstr_t("abab"), _bstr_t("ab")));
    EXPECT_FALSE(S::EndsWith(_bstr_t("b"), _bstr_t("ab")));
}

TEST(StringUtilities, SplitKeepsEmptyPieces)
{
    struct Case {
        const char* text;
        const char* separators;
        std::vector<const char*> pieces;
    };
    // n separators give n + 1 pieces, so a trailing separator adds an empty piece and an empty
    // text still yields one. In the last row each character of ",;" separates on its own.
    const Case cases[] = {
        {"a;;b", ";", {"a", "", "b"}},
        {"a;b;", ";", {"a", "b", ""}},
        {"", ";", {""}},
        {"a,b;c", ",;", {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        const auto pieces = CStringUtilities::Split(_bstr_t(c.text), _bstr_t(c.separators));
        // Stops the test on a differing count, since the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.text;
        for (std::size_t i = 0; i < pieces.size(); ++i)
            EXPECT_EQ(pieces[i], c.pieces[i]) << c.text;
    }
}

TEST(StringUtilities, StreamTextIsByteCountAndUtf16WithoutTerminator)
{
    com::ComPtr<IStream> stream;
    // With a null handle and TRUE, the stream allocates its own memory and frees it on the last
    // release.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
    CStringUtilities::WriteToStream(_bstr_t("AB"), stream.get());
    // A _bstr_t without a string still writes its four-byte count of 0, so the reader stays in
    // step with the texts that follow.
    CStringUtilities::WriteToStream(_bstr_t(), stream.get());
    CStringUtilities::WriteToStream(_bstr_t(u"Ω"), stream.get());
    EXPECT_EQ(com::bytesOf(stream.get()),
              (std::vector<BYTE>{4, 0, 0, 0, 'A', 0, 'B', 0, 0, 0, 0, 0, 2, 0, 0, 0, 0xA9, 0x03}));
    // The writes left the pointer at the end; the reads then consume the three texts in the order
    // they were written.
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(CStringUtilities::ReadFromStream(stream.get()), "AB");
    EXPECT_EQ(CStringUtilities::ReadFromStream(stream.get()).length(), 0u);
    EXPECT_EQ(CStringUtilities::ReadFromStream(stream.get()), u"Ω");
}

TEST(StringUtilities, DamagedStreamTextIsRefused)
{
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        const char* message;
    };
    // Each row isolates one check. 0x7FFFFFFE is even, so it is refused for its length and not for
    // being odd. Count 3 has four bytes behind it, so there parity is the reason. A count that is
    // itself cut short gives the same message as missing text.
    const Case cases[] = {
        {"count beyond the stream", {0xFE, 0xFF, 0xFF, 0x7F, 'A', 0},
         "CStringUtilities::ReadFromStream: Text is longer than the stream"},
        {"text cut short", {6, 0, 0, 0, 'A', 0, 'B'}, "CStringUtilities::ReadFromStream: Text is longer than the stream"},
        {"count cut short", {4, 0}, "CStringUtilities::ReadFromStream: Text is longer than the stream"},
        {"odd count", {3, 0, 0, 0, 'A', 0, 'B', 0}, "CStringUtilities::ReadFromStream: Odd text byte count"},
    };
    for (const auto& c : cases) {
        try {
            CStringUtilities::ReadFromStream(com::streamOf(c.bytes).get());
            ADD_FAILURE() << c.name;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
}

// A stream whose every read and write fails, as a full or broken medium does.
class FailingStream : public IStream {
public:
    using Interfaces = com::InterfaceMap<IStream, com::As<ISequentialStream, IStream>>;
    // Reports zero bytes along with the failure, as callers may look at the count. It is written
    // without a check, so the pointer must not be null; the same goes for Write.
    HRESULT Read(void*, ULONG, ULONG* read) override { return *read = 0, STG_E_READFAULT; }
    HRESULT Write(const void*, ULONG, ULONG* written) override { return *written = 0, STG_E_MEDIUMFULL; }
    // The remaining methods answer E_NOTIMPL, a different code from those of Read and Write, so
    // the number in a message shows which call it came from.
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }
};

TEST(StringUtilities, StreamFailuresNameTheResult)
{
    com::ComPtr<IStream> failing;
    failing = com::makeObject<FailingStream>();
    ASSERT_NE(failing.get(), nullptr);
    try {
        CStringUtilities::WriteToStream(_bstr_t("x"), failing.get());
        FAIL();
    } catch (const std::runtime_error& e) {
        // STG_E_MEDIUMFULL is 0x80030070, which is -2147286928 as a signed 32-bit number.
        EXPECT_STREQ(e.what(), "CStringUtilities::WriteToStream: Failed writing to stream. HRESULT=-2147286928");
    }
    try {
        CStringUtilities::ReadFromStream(failing.get());
        FAIL();
    } catch (const std::runtime_error& e) {
        // This number is STG_E_READFAULT, 0x8003001E, so the code of the failed Read reaches the
        // message and not an E_NOTIMPL from another method.
        EXPECT_STREQ(e.what(), "CStringUtilities::ReadFromStream: Failed writing to stream. HRESULT=-2147287010");
    }
    try {
        // A null stream is a caller's mistake and raises std::invalid_argument. That type does not
        // derive from std::runtime_error, so handlers for stream failures do not catch it.
        CStringUtilities::ReadFromStream(nullptr);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "CStringUtilities::ReadFromStream: Stream is null");
    }
    EXPECT_THROW(CStringUtilities::WriteToStream(_bstr_t("x"), nullptr), std::invalid_argument);
}

} // namespace
