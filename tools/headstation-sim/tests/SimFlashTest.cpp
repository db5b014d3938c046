// The emulated flash chips, judged against how the chips behave: programming only clears bits,
// write commands need the write-enable latch, protected or busy chips ignore writes, pages wrap.
#include "tools/headstation-sim/SimAT45Flash.h"
#include "tools/headstation-sim/SimM25PFlash.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using headstation::SimAT45Flash;
using headstation::SimM25PFlash;

std::uint8_t status(SimM25PFlash& chip)
{
    return chip.Transfer(Bytes {0x05, 0})[1];
}

TEST(SimM25PFlash, WritesNeedTheLatchAndAnUnprotectedChip)
{
    SimM25PFlash::Options options;
    options.eraseBusyReads = 2;
    SimM25PFlash chip(options);
    EXPECT_EQ(status(chip), 0x1C);
    chip.Transfer(Bytes {0x06});
    chip.Transfer(Bytes {0xD8, 0, 0, 0}); // refused: protected
    EXPECT_EQ(chip.Memory()[0], 0xA5);
    chip.Transfer(Bytes {0x01, 0x00}); // refused: the latch was used up
    EXPECT_EQ(chip.Refused(), 2u);
    chip.Transfer(Bytes {0x06});
    chip.Transfer(Bytes {0x01, 0x00});
    EXPECT_EQ(status(chip), 0x03); // write cycle with the latch set
    EXPECT_EQ(status(chip), 0x00);

    chip.Transfer(Bytes {0x06});
    chip.Transfer(Bytes {0xD8, 0x01, 0x23, 0x45}); // any address inside sector 1
    EXPECT_EQ(status(chip) & 0x01, 0x01);
    chip.Transfer(Bytes {0x06}); // ignored while busy
    EXPECT_EQ(status(chip) & 0x01, 0x01);
    EXPECT_EQ(status(chip), 0x00);
    EXPECT_EQ(chip.Memory()[0x10000], 0xFF);
    EXPECT_EQ(chip.Memory()[0x1FFFF], 0xFF);
    EXPECT_EQ(chip.Memory()[0x0FFFF], 0xA5);
    EXPECT_EQ(chip.Memory()[0x20000], 0xA5);

    // Programming clears bits only and wraps inside its 256-byte page.
    chip.Transfer(Bytes {0x06});
    chip.Transfer(Bytes {0x02, 0x01, 0x00, 0xFE, 0xF0, 0x0F, 0x33});
    EXPECT_EQ(chip.Memory()[0x100FE], 0xF0);
    EXPECT_EQ(chip.Memory()[0x100FF], 0x0F);
    EXPECT_EQ(chip.Memory()[0x10000], 0x33);
    chip.Transfer(Bytes {0x06});
    chip.Transfer(Bytes {0x02, 0x01, 0x00, 0xFE, 0x0F});
    EXPECT_EQ(chip.Memory()[0x100FE], 0x00);
    EXPECT_EQ(chip.Transfer(Bytes {0x9F, 0, 0, 0}), (Bytes {0xFF, 0x20, 0x20, 0x15}));
}

TEST(SimAT45Flash, BuffersPagesAndTheBusyBuffer)
{
    SimAT45Flash::Options options;
    options.programBusyReads = 2;
    SimAT45Flash chip(options);
    EXPECT_EQ(chip.Transfer(Bytes {0xD7, 0})[1], 0xB4);
    EXPECT_EQ(chip.Transfer(Bytes {0x9F, 0, 0}), (Bytes {0xFF, 0x1F, 0x27}));
    // Buffer 1 at offset 526: the third byte wraps to offset 0.
    chip.Transfer(Bytes {0x84, 0, 0x02, 0x0E, 1, 2, 3});
    chip.Transfer(Bytes {0x83, 0, 0x0C, 0}); // page 3
    EXPECT_EQ(chip.Memory()[3 * 528 + 526], 1);
    EXPECT_EQ(chip.Memory()[3 * 528 + 527], 2);
    EXPECT_EQ(chip.Memory()[3 * 528], 3);
    EXPECT_EQ(chip.Memory()[3 * 528 + 1], 0xFF); // the rest of the buffer
    // While page 3 is programmed from buffer 1: buffer 1 and another program are refused, buffer 2 works.
    chip.Transfer(Bytes {0x84, 0, 0, 0, 9});
    chip.Transfer(Bytes {0x87, 0, 0, 0, 7});
    chip.Transfer(Bytes {0x86, 0, 0x10, 0});
    EXPECT_EQ(chip.Refused(), 2u);
    EXPECT_EQ(chip.Transfer(Bytes {0xD7, 0, 0})[1] & 0x80, 0);
    EXPECT_EQ(chip.Transfer(Bytes {0xD7, 0})[1] & 0x80, 0x80);
    chip.Transfer(Bytes {0x86, 0, 0x10, 0}); // page 4
    EXPECT_EQ(chip.Memory()[4 * 528], 7);
    EXPECT_EQ(chip.PagePrograms(), 2u);
}

} // namespace
