/*
 * Checks the way from received bytes to numbers. TestHttpMessage decides from the bytes so far
 * whether a message is complete and moves its body to the start of the buffer, and
 * DecodePercentEscapes then shortens such a text in place. HttpResponse needs a buffer first and a
 * body next; DisectResponse then splits the body into groups, items and fields and converts the
 * fields to integers on request. The tests also cover what is left after a failure, a move or a
 * forgotten dissection.
 */
#include "monitor/base/TextUtilities.h"
#include "monitor/core/DataServerProtocol.h"
#include "monitor/core/HttpMessage.h"
#include "monitor/core/HttpResponse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace monitor;

// The size is set before the body because the body is stored in that buffer. Tests that want to
// run out of space pass a small size of their own.
HttpResponse withBody(const std::string& body, std::size_t size = ResponseBufferSize)
{
    HttpResponse response;
    response.SetBufferSize(size);
    response.SetBody(body);
    return response;
}

// 0x1D parts groups, 0x1E items and 0x1F fields, so the text reads as group {a,b},{c} and group
// {d}. The literals are written in pieces because a hexadecimal escape takes in all hex digits
// that follow: "\x1Fb" would be one escape and not a separator and a letter.
TEST(DisectResponse, SplitsGroupsItemsAndFields)
{
    HttpResponse response = withBody("a\x1F" "b\x1E" "c\x1D" "d");
    ASSERT_EQ(response.DisectResponse(false, false), DissectOk);
    ASSERT_EQ(response.MajorItemCount, 2);
    const HttpResponseGroup& first = response.MajorItems[0];
    ASSERT_EQ(first.MinorItemCount, 2);
    ASSERT_EQ(first.MinorItems[0].DisectedCount, 2);
    EXPECT_EQ(first.MinorItems[0].DisectedPtrs[0], "a");
    EXPECT_EQ(first.MinorItems[0].DisectedPtrs[1], "b");
    EXPECT_EQ(first.MinorItems[1].DisectedCount, 1);
    EXPECT_EQ(first.MinorItems[1].DisectedPtrs[0], "c");
    ASSERT_EQ(response.MajorItems[1].MinorItemCount, 1);
    EXPECT_EQ(response.MajorItems[1].MinorItems[0].DisectedPtrs[0], "d");
    EXPECT_TRUE(first.MinorItems[0].DisectedValues.empty());
}

// A separator always makes one more piece, even with nothing around it. 0x1D gives an empty group
// and a group "1E 1F"; 0x1E splits that into an empty item and an item "1F"; and 0x1F splits the
// last one into two empty fields.
TEST(DisectResponse, EmptyPiecesAreEmptyFields)
{
    HttpResponse response = withBody("\x1D\x1E\x1F");
    ASSERT_EQ(response.DisectResponse(false, false), DissectOk);
    ASSERT_EQ(response.MajorItemCount, 2);
    EXPECT_EQ(response.MajorItems[0].MinorItemCount, 1);
    EXPECT_EQ(response.MajorItems[1].MinorItemCount, 2);
    EXPECT_EQ(response.MajorItems[1].MinorItems[1].DisectedCount, 2);
    EXPECT_EQ(response.MajorItems[1].MinorItems[1].DisectedPtrs[1], "");
}

// An empty body counts as no groups, not as one group with an empty field, and is a success. A
// response whose buffer size was never set is told apart by its own code.
TEST(DisectResponse, EmptyBodyHasNoGroupsAndNoBufferIsAnError)
{
    HttpResponse empty = withBody("");
    EXPECT_EQ(empty.DisectResponse(true, false), DissectOk);
    EXPECT_EQ(empty.MajorItemCount, 0);
    HttpResponse none;
    EXPECT_EQ(none.DisectResponse(true, false), DissectNoBuffer);
}

TEST(HttpResponse, ReadBufferStartsEmptyAndAMoveKeepsTheTexts)
{
    HttpResponse response;
    response.SetReadBuffer(64);
    EXPECT_EQ(response.BufferSize(), 64u);
    EXPECT_EQ(response.Body(), "");
    // Written straight into the buffer, as a receiver would do it. No length is passed on, so the
    // body ends at the terminator that strcpy writes.
    std::strcpy(response.Buffer(), "a\x1F" "b");
    ASSERT_EQ(response.DisectResponse(false, false), DissectOk);
    const char* text = response.MajorItems[0].MinorItems[0].DisectedPtrs[1].data();
    HttpResponse moved(std::move(response));
    // Compares addresses, not characters: the field texts point into the buffer, so a move has to
    // hand over the same memory. A move that copied the characters elsewhere would leave the texts
    // pointing at the old place.
    EXPECT_EQ(moved.MajorItems[0].MinorItems[0].DisectedPtrs[1].data(), text);
    EXPECT_EQ(moved.Body(), "a\x1F" "b");
    EXPECT_EQ(response.BufferSize(), 0u); // NOLINT: the moved-from object is empty
}

// The prefix 0x selects hexadecimal even when decimal was asked for, so "0x10" gives 16. Reading
// stops at the first character that is no digit, which makes "12x" 12, and a field without digits
// gives 0.
TEST(DisectResponse, ConvertsDecimalAndHexadecimalFields)
{
    struct Case {
        const char* field;
        bool hexadecimal;
        int value;
    } cases[] = {
        {"1F", true, 31}, {"0x1F", true, 31}, {"0X1f", true, 31}, {"12", false, 12}, {"0x10", false, 16},
        {"-7", false, -7}, {"12x", false, 12}, {"zz", true, 0},
    };
    for (const Case& c : cases) {
        HttpResponse response = withBody(c.field);
        ASSERT_EQ(response.DisectResponse(true, c.hexadecimal), DissectOk) << c.field;
        EXPECT_EQ(response.MajorItems[0].MinorItems[0].DisectedValues.at(0), c.value) << c.field;
    }
    // Only the first 127 characters of a field are read.
    std::string longText(127, '0');
    longText += '9';
    HttpResponse longField = withBody(longText);
    ASSERT_EQ(longField.DisectResponse(true, false), DissectOk);
    EXPECT_EQ(longField.MajorItems[0].MinorItems[0].DisectedValues[0], 0);
}

// Takes ParseNumberText as the measure instead of fixed numbers, so the two readers must agree on
// signs, blanks, overflow and trailing letters. The fields are cut to NumberFieldLength before the
// comparison because the dissection reads no further.
TEST(DisectResponse, DecimalFieldsReadAsTheNumberTextReaderReadsThem)
{
    const std::vector<std::string> fields{"0",    "007",  "12abc", "4294967297", "1x5", "5X", "3 4",
                                          " 7",   "+7",   "-12",   "",           "x",   "0x1F", std::string(130, '9')};
    std::string body;
    // The separator is left out while body is empty, so the first field of the list must not be
    // empty; otherwise the indexes of the values would shift by one.
    for (const std::string& field : fields)
        body += (body.empty() ? "" : std::string(1, FieldSeparator)) + field;
    HttpResponse response = withBody(body);
    ASSERT_EQ(response.DisectResponse(true, false), DissectOk);
    const HttpResponseItem& item = response.MajorItems[0].MinorItems[0];
    ASSERT_EQ(item.DisectedValues.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(item.DisectedValues[i], ParseNumberText(fields[i].substr(0, NumberFieldLength).c_str()))
            << '"' << fields[i] << '"';
}

// ForgetDissection drops the tables but keeps the body, so the same answer can be dissected again.
// The second answer has a different number of groups, items and fields, so that counts or values
// left over from the first would show.
TEST(DisectResponse, AForgottenDissectionsTablesServeTheNextAnswerAndTheBodyStays)
{
    HttpResponse first = withBody(std::string("1") + FieldSeparator + "2" + ItemSeparator + "3");
    ASSERT_EQ(first.DisectResponse(true, false), DissectOk);
    first.ForgetDissection();
    EXPECT_EQ(first.MajorItemCount, 0);
    EXPECT_TRUE(first.MajorItems.empty());
    EXPECT_EQ(first.Body(), std::string("1") + FieldSeparator + "2" + ItemSeparator + "3");

    // Another answer of another shape, dissected on the same thread with the tables given back.
    HttpResponse second = withBody(std::string("7") + GroupSeparator + "8" + FieldSeparator + "9");
    ASSERT_EQ(second.DisectResponse(true, false), DissectOk);
    ASSERT_EQ(second.MajorItemCount, 2);
    ASSERT_EQ(second.MajorItems[0].MinorItemCount, 1);
    EXPECT_EQ(second.MajorItems[0].MinorItems[0].DisectedCount, 1);
    EXPECT_EQ(second.MajorItems[0].MinorItems[0].DisectedValues, std::vector<int>{7});
    ASSERT_EQ(second.MajorItems[1].MinorItems[0].DisectedCount, 2);
    EXPECT_EQ(second.MajorItems[1].MinorItems[0].DisectedPtrs[1], "9");
    EXPECT_EQ(second.MajorItems[1].MinorItems[0].DisectedValues, (std::vector<int>{8, 9}));

    // Without conversion no values are left from the tables' last use.
    first.ForgetDissection();
    second.ForgetDissection();
    // The body of first is still "1", "2" and "3" from the start of the test. The last use of the
    // tables converted numbers, so DisectedValues has to be emptied and not just left unfilled.
    ASSERT_EQ(first.DisectResponse(false, false), DissectOk);
    ASSERT_EQ(first.MajorItems[0].MinorItemCount, 2);
    EXPECT_TRUE(first.MajorItems[0].MinorItems[0].DisectedValues.empty());
    EXPECT_EQ(first.MajorItems[0].MinorItems[1].DisectedPtrs[0], "3");
}

// 1023 separators make 1024 empty fields, too many for the arena of a 1024-byte buffer, while 256
// separators with 257 fields fit. When space runs out, the groups built so far are dropped, so a
// caller sees no partial answer.
TEST(DisectResponse, AnswerOfSeparatorsOnlyRunsOutOfArenaAndLeavesNoGroups)
{
    const std::size_t size = 1024;
    HttpResponse fields = withBody(std::string(size - 1, '\x1F'), size);
    EXPECT_EQ(fields.DisectResponse(true, false), DissectArenaFull);
    EXPECT_EQ(fields.MajorItemCount, 0);
    EXPECT_TRUE(fields.MajorItems.empty());
    HttpResponse fewer = withBody(std::string(size / 4, '\x1F'), size);
    EXPECT_EQ(fewer.DisectResponse(true, false), DissectOk);
    EXPECT_EQ(fewer.MajorItems[0].MinorItems[0].DisectedCount, static_cast<int>(size / 4 + 1));
}

// bytes is what has arrived at one moment, perhaps not the whole message. body is compared for
// Complete only.
struct MessageCase {
    const char* name;
    std::string bytes;
    MessageState state;
    std::string body;
};

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

// Has no blank line at its end; a row adds its headers and the empty line itself. It must stay
// above messageCases, since objects of one source file are initialized in the order of their
// definition.
const std::string head = "HTTP/1.1 200 OK\r\n";

// Chunk sizes are hexadecimal, so "a" announces the ten characters 0123456789. The line "0" is
// enough to complete a chunked message, even if the final blank line has not arrived. The
// announced length is a minimum: with 5 announced and 7 received, all 7 form the body. A message
// without a length stays incomplete, and a Content-Length behind the blank line belongs to the
// body and does not count.
const MessageCase messageCases[] = {
    {"no_header_end_yet", head + "Content-Length: 3\r\n", MessageState::Incomplete, ""},
    {"length_reached", head + "Content-Length: 3\r\n\r\nabc", MessageState::Complete, "abc"},
    {"length_not_reached", head + "Content-Length: 5\r\n\r\nabc", MessageState::Incomplete, ""},
    {"bytes_past_the_length_are_kept", head + "Content-Length: 5\r\n\r\n1234567", MessageState::Complete, "1234567"},
    {"header_names_in_any_case", head + "content-LENGTH:2\r\n\r\nok", MessageState::Complete, "ok"},
    {"no_length_never_completes", head + "\r\nContent-Length: 2\r\n\r\nok", MessageState::Incomplete, ""},
    {"length_beyond_the_buffer", head + "Content-Length: 10240\r\n\r\n", MessageState::TooLong, ""},
    {"huge_length", head + "Content-Length: 99999999999999999999999\r\n\r\n", MessageState::TooLong, ""},
    {"chunked", head + "Transfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n0\r\n\r\n", MessageState::Complete, "abcd"},
    {"chunks_joined", head + "Transfer-Encoding: Chunked\r\n\r\n2\r\nab\r\na\r\n0123456789\r\n0\r\n",
     MessageState::Complete, "ab0123456789"},
    {"chunked_without_last_chunk", head + "Transfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n", MessageState::Incomplete,
     ""},
    {"chunk_cut_short", head + "Transfer-Encoding: chunked\r\n\r\n8\r\nabcd", MessageState::Incomplete, ""},
    {"chunk_without_crlf_after_data", head + "Transfer-Encoding: chunked\r\n\r\n4\r\nabcdXX0\r\n\r\n",
     MessageState::Broken, ""},
    {"size_line_with_other_characters_reads_as_last_chunk",
     head + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n4;x\r\ncdef\r\n0\r\n\r\n", MessageState::Complete, "ab"},
    {"chunk_beyond_the_buffer", head + "Transfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFF\r\n", MessageState::TooLong,
     ""},
    {"chunked_mentioned_only_in_body", head + "Content-Length: 26\r\n\r\nTransfer-Encoding: chunked",
     MessageState::Complete, "Transfer-Encoding: chunked"},
};

class MessageTest : public testing::TestWithParam<MessageCase> {};

// The expected body is read from index 0, where the headers stood before, so the test fails if the
// body is left in its place. The terminator at bodyLength matters because callers may treat the
// buffer as a C string.
TEST_P(MessageTest, DecidesCompletenessAndMovesTheBodyToTheStart)
{
    const MessageCase& c = GetParam();
    std::vector<char> buffer(ResponseBufferSize, '\0');
    std::memcpy(buffer.data(), c.bytes.data(), c.bytes.size());
    const MessageTestResult result = TestHttpMessage(buffer.data(), c.bytes.size(), buffer.size());
    EXPECT_EQ(result.state, c.state);
    if (c.state == MessageState::Complete) {
        EXPECT_EQ(std::string(buffer.data(), result.bodyLength), c.body);
        EXPECT_EQ(buffer[result.bodyLength], '\0');
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MessageTest, testing::ValuesIn(messageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A percent sign is decoded only with two hex digits behind it. In "%%41" the first sign is
// followed by "%4" and stays, then %41 becomes A, giving "%A". The text shrinks in place, so only
// the returned length tells where it ends.
TEST(DecodePercentEscapes, DecodesPairsAndLeavesLoneSignsAlone)
{
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"100%25 ok", "100% ok"}, {"%41%62c", "Abc"}, {"50%", "50%"}, {"5%4", "5%4"},
        {"%zz1", "%zz1"}, {"%4g", "%4g"}, {"%%41", "%A"},
    };
    for (Case& c : cases) {
        std::string text = c.in;
        const std::size_t length = DecodePercentEscapes(text.data(), text.size());
        EXPECT_EQ(text.substr(0, length), c.out) << c.in;
    }
}

} // namespace
