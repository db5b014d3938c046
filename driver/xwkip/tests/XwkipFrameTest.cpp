/*
 * These tests fix the frame format byte by byte and then the pieces that carry frames: the
 * assembler that cuts a stream and the ring that stores bytes. A frame is a six-byte header of
 * length, command and flags, a payload of up to 5120 bytes and a two-byte checksum, with the
 * numbers low byte first. Most damaged frames start as sound ones from encode and are then
 * altered; setU16 and fixChecksum repair the fields that are not under test, so that the decoder
 * reaches the check that is. The last test keeps the stored fuzz seeds in step with the same
 * encoder.
 */
#include "driver/xwkip/ByteRing.h"
#include "driver/xwkip/FrameAssembler.h"
#include "driver/xwkip/XwkipFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using xwkip::FrameStatus;

Bytes encode(std::uint16_t command, std::uint16_t flags, const Bytes& payload)
{
    Bytes frame;
    EXPECT_GE(xwkip::EncodeFrame(command, flags, payload, frame), 0);
    return frame;
}

// Bytes that do not pack: no run longer than one.
Bytes unpackable(std::size_t size)
{
    Bytes bytes(size);
    // The factor 7 makes neighbours differ, also where the byte wraps, so the encoder finds no run
    // and leaves the payload unpacked.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

void setU16(Bytes& frame, std::size_t offset, std::uint16_t value)
{
    frame[offset] = static_cast<std::uint8_t>(value & 0xFF);
    frame[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Recomputes the checksum after a test changed the bytes, so only the change itself is judged.
void fixChecksum(Bytes& frame)
{
    // The sum adds each byte and its position, counted from 0 at the command field. The length
    // field in front and the checksum itself are left out, so changing only the length does not
    // alter the sum.
    std::uint16_t sum = 0;
    // Written as i + 2 < size because size - 2 would wrap to a huge number for a frame of fewer
    // than two bytes.
    for (std::size_t i = 2; i + 2 < frame.size(); ++i)
        sum = static_cast<std::uint16_t>(sum + frame[i] + (i - 2));
    setU16(frame, frame.size() - 2, sum);
}

TEST(XwkipFrame, ASelectNetworkRequestHasTheseBytes)
{
    // Checksum: (0+0) + (1+1) + (0+2) + (0+3) + (5+4) = 16.
    EXPECT_EQ(encode(256, 0, {5}), (Bytes {0x09, 0x00, 0x00, 0x01, 0x00, 0x00, 0x05, 0x10, 0x00}));
    // Without a payload the sum is (7+0) + (1+1) + (0+2) + (0+3) = 14, which is 0x0E.
    EXPECT_EQ(encode(263, 0, {}), (Bytes {0x08, 0x00, 0x07, 0x01, 0x00, 0x00, 0x0E, 0x00}));
}

TEST(XwkipFrame, TheChecksumWrapsAt65536)
{
    const Bytes ones(600, 0xFF);
    // 600 * 255 + (0 + ... + 599) = 153000 + 179700 = 332700 = 5 * 65536 + 5020.
    EXPECT_EQ(xwkip::XwkipChecksum(ones), 5020);
}

TEST(XwkipFrame, PayloadsArePackedOnlyWhenThatSavesAFifth)
{
    Bytes frame;
    EXPECT_EQ(xwkip::EncodeFrame(514, 0, Bytes(100, 0x41), frame), 4);
    // The last two expected bytes are copied from the frame itself, so this line judges the header
    // and payload but not the checksum. The frame is 6 + 4 + 2 = 12 bytes long, and the encoder
    // has set 0x0200 by itself.
    EXPECT_EQ(frame, (Bytes {12, 0, 0x02, 0x02, 0x00, 0x02, 27, 27, 100, 0x41, frame[10], frame[11]}));

    // Packed, these three bytes would grow to four, so they stay plain and the caller's 0x0200 is
    // cleared. A receiver would otherwise try to unpack them with 1 as the escape.
    EXPECT_EQ(xwkip::EncodeFrame(514, 0x0200, Bytes {1, 2, 3}, frame), 3);
    EXPECT_EQ(frame[0], 11);
    EXPECT_EQ(frame[5], 0x00) << "a packed flag passed in must not describe an unpacked payload";
}

TEST(XwkipFrame, APayloadOf5120IsTheLargest)
{
    Bytes frame;
    // The payload has to be one that does not pack, so that 5120 + 8 = 5128 bytes really are the
    // size of the frame.
    EXPECT_EQ(xwkip::EncodeFrame(515, 0, unpackable(5120), frame), 5120);
    EXPECT_EQ(frame.size(), 5128u);
    EXPECT_EQ(xwkip::EncodeFrame(515, 0, unpackable(5121), frame), -2);
}

// make builds the damaged frame only when its case runs, working on a copy, so one case cannot
// spoil the frame of another.
struct Corruption {
    const char* name;
    std::function<Bytes()> make;
    FrameStatus status;
    const char* reason;
};

// The order of checks matters for the expected status. A frame one byte short also has the wrong
// bytes where its checksum should be, yet it counts as BadLength; unpacking is judged only once
// the length and checksum hold. That is why the BadPacking cases repair both fields first.
TEST(XwkipFrame, DecoderJudgesEveryDamagedFrame)
{
    const Bytes plain = encode(514, 0x0005, unpackable(40));
    // Packs to {27, 27, 255, 0x41, 27, 45, 0x41}, a frame of 15 bytes. Erasing the third byte from
    // the end removes the last 0x41, so the second triple stops after its count.
    const Bytes packed = encode(514, 0, Bytes(300, 0x41));
    const Corruption cases[] = {
        {"good plain frame", [&] { return plain; }, FrameStatus::Ok, "ok"},
        {"good packed frame", [&] { return packed; }, FrameStatus::Ok, "ok"},
        {"payload byte flipped", [&] { Bytes f = plain; f[20] ^= 0x01; return f; }, FrameStatus::BadChecksum, "checksum mismatch"},
        {"command byte flipped", [&] { Bytes f = plain; f[2] ^= 0x80; return f; }, FrameStatus::BadChecksum, "checksum mismatch"},
        {"checksum byte flipped", [&] { Bytes f = plain; f.back() ^= 0x01; return f; }, FrameStatus::BadChecksum, "checksum mismatch"},
        {"payload byte flipped, checksum fixed", [&] { Bytes f = plain; f[20] ^= 0x01; fixChecksum(f); return f; }, FrameStatus::Ok, "ok"},
        {"one byte short", [&] { return Bytes(plain.begin(), plain.end() - 1); }, FrameStatus::BadLength, "frame length out of range or not matching its length field"},
        {"one byte too many", [&] { Bytes f = plain; f.push_back(0); return f; }, FrameStatus::BadLength, "frame length out of range or not matching its length field"},
        {"header only", [&] { return Bytes(plain.begin(), plain.begin() + 6); }, FrameStatus::BadLength, "frame length out of range or not matching its length field"},
        {"no bytes", [] { return Bytes {}; }, FrameStatus::BadLength, "frame length out of range or not matching its length field"},
        {"length field 7", [] { Bytes f {7, 0, 1, 0, 0, 0, 0}; return f; }, FrameStatus::BadLength, "frame length out of range or not matching its length field"},
        {"5129 bytes", [] { Bytes f(5129, 0); setU16(f, 0, 5129); fixChecksum(f); return f; }, FrameStatus::BadLength, "frame length out of range or not matching its length field"},
        {"packed, triple cut short, checksum fixed", [&] { Bytes f = packed; f.erase(f.end() - 3, f.end() - 2); setU16(f, 0, static_cast<std::uint16_t>(f.size())); fixChecksum(f); return f; }, FrameStatus::BadPacking, "packed payload cannot be unpacked"},
        {"packed flag on an empty payload, checksum fixed", [] { Bytes f = encode(514, 0, {}); f[5] = 0x02; fixChecksum(f); return f; }, FrameStatus::BadPacking, "packed payload cannot be unpacked"},
        {"packed payload unpacks beyond 5120, checksum fixed", [] {
             // One escape and 21 triples are only 64 bytes, but they unpack to 21 * 255 = 5355. A
             // small frame can therefore exceed the payload limit, and the decoder has to check
             // the unpacked size too.
             Bytes payload {27};
             for (int i = 0; i < 21; ++i)
                 payload.insert(payload.end(), {27, 255, 0x41}); // 5355 bytes unpacked
             Bytes f = encode(514, 0, {});
             // Offset 6 lies between the header and the checksum of the empty frame, so the old
             // checksum bytes move to the end, where fixChecksum overwrites them.
             f.insert(f.begin() + 6, payload.begin(), payload.end());
             f[5] = 0x02;
             setU16(f, 0, static_cast<std::uint16_t>(f.size()));
             // Comes last because the sum covers the flags and payload changed above.
             fixChecksum(f);
             return f;
         },
            FrameStatus::BadPacking, "packed payload cannot be unpacked"},
    };
    // One record serves every case, so a good frame is also decoded over whatever an earlier one
    // left behind.
    auto record = std::make_unique<xwkip::ReceivedFrame>();
    for (const auto& c : cases) {
        const FrameStatus status = xwkip::DecodeFrame(c.make(), *record);
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(xwkip::describe(status), c.reason) << c.name;
    }
}

TEST(XwkipFrame, ARecordKeepsTheHeaderAsReceivedAndThePayloadUnpacked)
{
    auto record = std::make_unique<xwkip::ReceivedFrame>();
    ASSERT_EQ(xwkip::DecodeFrame(encode(264, 0x0001, Bytes(300, 0x41)), *record), FrameStatus::Ok);
    // The length is that of the packed frame, 7 + 8, although the record holds 300 bytes.
    EXPECT_EQ(record->length, 15);
    EXPECT_EQ(record->command, 264);
    // The packed bit stays visible in the flags as received, 0x0200 | 0x0001, while resultCode
    // leaves it out and gives 1.
    EXPECT_EQ(record->flags, 0x0201);
    EXPECT_EQ(record->resultCode(), 1);
    EXPECT_EQ(Bytes(record->data().begin(), record->data().end()), Bytes(300, 0x41));
}

// Single bytes are the hardest split: even the two-byte length field arrives in halves. The second
// frame has the largest size, so the assembler must also start afresh after a short frame and
// still offer room for 5128 bytes.
TEST(FrameAssembler, CutsAStreamFedByteByByteIntoFrames)
{
    const Bytes first = encode(1, 0, {1, 2, 3});
    const Bytes second = encode(2, 0, unpackable(5120));
    Bytes stream = first;
    stream.insert(stream.end(), second.begin(), second.end());

    xwkip::FrameAssembler assembler;
    std::vector<Bytes> frames;
    for (std::uint8_t byte : stream) {
        const auto space = assembler.space();
        ASSERT_FALSE(space.empty());
        space[0] = byte;
        // The frame is copied at once, because the assembler goes on to use its buffer for the
        // next one.
        if (assembler.commit(1) == xwkip::FrameAssembler::Result::Frame)
            frames.emplace_back(assembler.frame().begin(), assembler.frame().end());
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], first);
    EXPECT_EQ(frames[1], second);
    // Nothing may be left over after the last complete frame.
    EXPECT_EQ(assembler.held(), 0u);
}

TEST(FrameAssembler, RefusesLengthFieldsOutside8To5128)
{
    struct Case {
        std::uint16_t length;
        xwkip::FrameAssembler::Result result;
    };
    const Case cases[] = {
        {5129, xwkip::FrameAssembler::Result::LengthTooLarge},
        {0xFFFF, xwkip::FrameAssembler::Result::LengthTooLarge},
        {7, xwkip::FrameAssembler::Result::LengthTooSmall},
        {0, xwkip::FrameAssembler::Result::LengthTooSmall},
        {8, xwkip::FrameAssembler::Result::NeedMore},
        {5128, xwkip::FrameAssembler::Result::NeedMore},
    };
    for (const auto& c : cases) {
        // A new assembler for each case, since one that has refused a length offers no more space.
        xwkip::FrameAssembler assembler;
        auto space = assembler.space();
        // At first only the length field is asked for. Once it is known, the space is exactly the
        // rest of that frame, so bytes of the next frame are never taken in: length 8 leaves 6.
        ASSERT_EQ(space.size(), 2u);
        space[0] = static_cast<std::uint8_t>(c.length & 0xFF);
        space[1] = static_cast<std::uint8_t>(c.length >> 8);
        EXPECT_EQ(assembler.commit(2), c.result) << c.length;
        if (c.result != xwkip::FrameAssembler::Result::NeedMore)
            EXPECT_TRUE(assembler.space().empty()) << "a refused stream takes no more bytes";
        else
            EXPECT_EQ(assembler.space().size(), c.length - 2u);
    }
}

TEST(ByteRing, AFrameWrappingAtTheEndComesBackWhole)
{
    xwkip::ByteRing ring(2048);
    // Writing and taking 1500 bytes empties the ring but moves its start to 1500, leaving 2048 -
    // 1500 = 548 bytes before the end.
    Bytes filler(1500, 0);
    ASSERT_TRUE(ring.append(filler));
    ASSERT_EQ(ring.take(filler), 1500u);

    const Bytes frame = unpackable(1000); // 548 bytes at the end, 452 at the start
    ASSERT_TRUE(ring.append(frame));
    // An append that does not fit is refused as a whole; the frame stored before it must still
    // come back unharmed.
    EXPECT_FALSE(ring.append(Bytes(1049, 0))) << "only 1048 bytes are free";
    Bytes back(1000);
    EXPECT_EQ(ring.take(back), 1000u);
    EXPECT_EQ(back, frame);
    EXPECT_EQ(ring.used(), 0u);
}

// A size of zero is raised to one, so the ring is never without storage, yet no frame fits in it.
TEST(ByteRing, ASizeOfZeroHoldsOneByte)
{
    xwkip::ByteRing ring(0);
    EXPECT_EQ(ring.size(), 1u);
    EXPECT_FALSE(ring.append(Bytes(8, 0)));
}

// The fuzz target's seed inputs: sound frames of each kind and a few broken ones, as a head station
// might send them. The committed corpus must hold them; XWKIP_WRITE_SEED_CORPUS=1 rewrites it.
TEST(XwkipFrame, TheSeedCorpusHoldsAFrameOfEachKind)
{
    Bytes twoFrames = encode(264, 0, unpackable(32));
    const Bytes answer = encode(514, 0, Bytes(300, 0));
    twoFrames.insert(twoFrames.end(), answer.begin(), answer.end());
    // The last payload byte goes, then length and checksum are repaired, so this seed gets past
    // both checks and reaches the unpacker.
    Bytes cutTriple = encode(514, 0, Bytes(300, 0x41));
    cutTriple.erase(cutTriple.end() - 3, cutTriple.end() - 2);
    setU16(cutTriple, 0, static_cast<std::uint16_t>(cutTriple.size()));
    fixChecksum(cutTriple);
    // The two length seeds are written by hand, since the encoder cannot produce them: 0x09, 0x14
    // is 0x1409 = 5129.
    const std::pair<const char*, Bytes> seeds[] = {
        {"empty-answer", encode(263, 0, {})},
        {"result-code", encode(517, 0x0001, {})},
        {"plain-payload", encode(512, 0, unpackable(10))},
        {"packed-payload", encode(514, 0, Bytes(1000, 0x41))},
        {"two-frames", twoFrames},
        {"secondary", encode(770, 0x0100, {1, 2, 3, 4})},
        {"cut-triple", cutTriple},
        {"length-5129", {0x09, 0x14, 0x00, 0x00}},
        {"length-7", {0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    const std::filesystem::path dir = XWKIP_CORPUS_DIR;
    // The variable only has to exist; its value is not looked at, so 0 also rewrites the files.
    const bool rewrite = std::getenv("XWKIP_WRITE_SEED_CORPUS") != nullptr;
    for (const auto& [name, bytes] : seeds) {
        if (rewrite) {
            // The stream lives only in this block, so the file is flushed and closed before it is
            // read back below.
            std::ofstream out(dir / name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        std::ifstream in(dir / name, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration. A missing
        // file reads as no bytes and fails the comparison, because every seed has some.
        const Bytes stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(stored, bytes) << name;
    }
}

} // namespace
