/*
 * Checks the HID_ functions against simulated stations: the fixture overrides the backend with a
 * simulated bus, makes a fresh handle for each test and releases it in TearDown. Tests plug
 * stations in, drive them through the handle and compare result codes, device counts and reply
 * bytes. Time-outs are measured on the fake clock that the bus is given.
 */
#include "hid/fenstrup/BackendSelection.h"
#include "hid/fenstrup/Fenstrup.h"
#include "hid/fenstrup/SimulatedHeadStation.h"
#include "hid/fenstrup/SimulatedHidBus.h"
#include "tools/testsupport/FakeClock.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>

using namespace fenstrup;

namespace {

constexpr unsigned short kVid = SimulatedHeadStation::kVendorId;
constexpr unsigned short kPid = SimulatedHeadStation::kProductId;

class FenstrupTest : public testing::Test {
protected:
    // The bus keeps its own reference, so a test may ignore the returned pointer unless it wants
    // to detach the station or mark it as held.
    std::shared_ptr<SimulatedHeadStation> plugIn(int number)
    {
        auto station = std::make_shared<SimulatedHeadStation>(number);
        bus->attach(station);
        return station;
    }
    // A one-block application transfer ending in its end record: the station answers the end.
    static std::array<std::uint8_t, 65> record(std::uint8_t command, std::uint16_t sequence, std::uint32_t address,
        std::uint8_t length)
    {
        // Byte 0 stays 0 as the report id, so each field sits one place later than in the
        // station's record: the command is byte 2 there and byte 3 here.
        std::array<std::uint8_t, 65> r{};
        r[1] = static_cast<std::uint8_t>(sequence);
        r[2] = static_cast<std::uint8_t>(sequence >> 8);
        r[3] = command;
        for (int i = 0; i < 4; ++i)
            r[4 + i] = static_cast<std::uint8_t>(address >> (8 * i));
        r[8] = length;
        // The data counts up from 1. A length above 55 would run into the check sum byte.
        for (std::uint8_t i = 0; i < length; ++i)
            r[9 + i] = static_cast<std::uint8_t>(i + 1);
        std::uint8_t sum = 0;
        // Covers the 63 record bytes before the sum. A first block with command 0x40 and five data
        // bytes gives 0x40 + 5 + 15 = 0x54.
        for (int i = 1; i < 64; ++i)
            sum = static_cast<std::uint8_t>(sum + r[i]);
        r[64] = sum;
        return r;
    }

    // Members are built in this order and destroyed in reverse: the bus refers to the clock, and
    // the handle is made once the override is in place.
    testsupport::FakeClock clock;
    std::shared_ptr<SimulatedHidBus> bus = std::make_shared<SimulatedHidBus>(clock);
    BackendOverride useBus{bus};
    HID_HANDLE handle = HID_Init();
    void TearDown() override { EXPECT_EQ(HID_DeInit(handle), HID_OK); }
};

} // namespace

// Uses no fixture, since a null handle is to be refused without any backend set up.
TEST(FenstrupNullHandle, EveryFunctionRefusesIt)
{
    unsigned char buffer[65] = {};
    char text[8];
    int a = 0, b = 0;
    const int results[] = {HID_DeInit(nullptr), HID_GetConnectedDeviceNum(nullptr, 1, 2),
        HID_GetSerialString(nullptr, 0, 1, 2, text, 8), HID_Open(nullptr, 0, 1, 2, 32), HID_Close(nullptr),
        HID_IsOpened(nullptr), HID_SetFeatureReport(nullptr, buffer, 65), HID_GetFeatureReport(nullptr, buffer, 65),
        HID_SetReport_Interrupt(nullptr, buffer, 65), HID_GetReport_Interrupt(nullptr, buffer, 65, 1, &a),
        HID_GetInputReportBufferLength(nullptr), HID_GetOutputReportBufferLength(nullptr),
        HID_GetFeatureReportBufferLength(nullptr), HID_GetMaxReportRequest(nullptr), HID_FlushBuffers(nullptr),
        HID_GetTimeouts(nullptr, &a, &b), HID_SetTimeouts(nullptr, 1, 1)};
    for (int r : results)
        EXPECT_EQ(r, HID_ERR_NULL_HANDLE);
}

TEST_F(FenstrupTest, AFreshHandleChecksLengthsBeforeItLooksForADevice)
{
    int readTimeout = 0, writeTimeout = 0;
    EXPECT_EQ(HID_GetTimeouts(handle, &readTimeout, &writeTimeout), HID_OK);
    EXPECT_EQ(readTimeout, -1);
    EXPECT_EQ(writeTimeout, -1);
    EXPECT_EQ(HID_GetMaxReportRequest(handle), 512);
    EXPECT_EQ(HID_GetInputReportBufferLength(handle), 0);

    unsigned char buffer[130] = {};
    // An unlikely starting value, so the check further down shows that the failed reads left the
    // count alone.
    int got = -7;
    EXPECT_EQ(HID_SetReport_Interrupt(handle, buffer, 65), HID_ERR_LENGTH);
    // One report more than the maximum of 512 gives the length error. A single report passes that
    // check and meets the missing device instead.
    EXPECT_EQ(HID_GetReport_Interrupt(handle, buffer, 65, 513, &got), HID_ERR_LENGTH);
    EXPECT_EQ(HID_GetReport_Interrupt(handle, buffer, 65, 1, &got), HID_ERR_NOT_OPEN);
    EXPECT_EQ(got, -7);
    EXPECT_EQ(HID_Close(handle), HID_ERR_NOT_OPEN);
    EXPECT_EQ(HID_IsOpened(handle), 0);
    EXPECT_EQ(HID_FlushBuffers(handle), 0);
    EXPECT_EQ(HID_SetFeatureReport(handle, buffer, 2), HID_ERR_NOT_OPEN);
}

TEST_F(FenstrupTest, CountsAndNamesOnlyDevicesThatOpen)
{
    plugIn(1);
    auto held = plugIn(2);
    plugIn(3);
    bus->setHeldElsewhere(held, true);
    // Station 2 is attached but held, so only 1 and 3 count.
    EXPECT_EQ(HID_GetConnectedDeviceNum(handle, kVid, kPid), 2);
    EXPECT_EQ(HID_GetConnectedDeviceNum(handle, kVid, kPid + 1), 0);

    char serial[16];
    // Indexes run over the devices that open, so index 1 skips the held station and names station
    // 3. Index 2 is then past the end.
    EXPECT_EQ(HID_GetSerialString(handle, 1, kVid, kPid, serial, sizeof serial), HID_OK);
    EXPECT_STREQ(serial, "ZDSIM0003");
    EXPECT_EQ(HID_GetSerialString(handle, 2, kVid, kPid, serial, sizeof serial), HID_ERR_NO_DEVICE);
    // A short buffer gets as much as fits, still terminated.
    char shortText[5];
    // The filler proves that the terminator comes from the call: five bytes hold the first four
    // characters of ZDSIM0001 and the zero.
    std::memset(shortText, 'x', sizeof shortText);
    EXPECT_EQ(HID_GetSerialString(handle, 0, kVid, kPid, shortText, sizeof shortText), HID_OK);
    EXPECT_STREQ(shortText, "ZDSI");
}

TEST_F(FenstrupTest, LooksAtTheFirst64InterfacesOnly)
{
    // Two stations more than the limit. Indexes start at 0, so 63 is the last that opens and 64
    // finds nothing.
    for (int i = 1; i <= 66; ++i)
        plugIn(i);
    EXPECT_EQ(HID_GetConnectedDeviceNum(handle, kVid, kPid), 64);
    EXPECT_EQ(HID_Open(handle, 64, kVid, kPid, 32), HID_ERR_NO_DEVICE);
    EXPECT_EQ(HID_Open(handle, 63, kVid, kPid, 32), HID_OK);
}

TEST_F(FenstrupTest, OpensOneDeviceAtATimeAndHoldsIt)
{
    plugIn(1);
    plugIn(2);
    EXPECT_EQ(HID_Open(handle, 5, kVid, kPid, 32), HID_ERR_NO_DEVICE);
    ASSERT_EQ(HID_Open(handle, 0, kVid, kPid, 32), HID_OK);
    EXPECT_EQ(HID_IsOpened(handle), 1);
    // Device 1 is free, so this refusal comes from the handle already having a device.
    EXPECT_EQ(HID_Open(handle, 1, kVid, kPid, 32), HID_ERR_ALREADY_OPEN);
    EXPECT_EQ(HID_GetInputReportBufferLength(handle), 65);
    EXPECT_EQ(HID_GetOutputReportBufferLength(handle), 65);
    EXPECT_EQ(HID_GetFeatureReportBufferLength(handle), 0);

    // The open device is not available to another handle.
    HID_HANDLE other = HID_Init();
    // The first handle's station refuses a second open, which leaves one of the two.
    EXPECT_EQ(HID_GetConnectedDeviceNum(other, kVid, kPid), 1);
    EXPECT_EQ(HID_DeInit(other), HID_OK);

    EXPECT_EQ(HID_Close(handle), HID_OK);
    EXPECT_EQ(HID_Close(handle), HID_ERR_NOT_OPEN);
    EXPECT_EQ(HID_GetInputReportBufferLength(handle), 0);
    // Left open on purpose of the fixture: TearDown expects HID_DeInit to succeed with a device
    // still open.
    ASSERT_EQ(HID_Open(handle, 1, kVid, kPid, 32), HID_OK);
}

TEST_F(FenstrupTest, MovesWholeReportsAndBoundsEveryWait)
{
    auto station = plugIn(1);
    ASSERT_EQ(HID_Open(handle, 0, kVid, kPid, 32), HID_OK);
    ASSERT_EQ(HID_SetTimeouts(handle, 2000, 1000), HID_OK);

    // One byte more than the output report length of 65; the same record goes through in its right
    // size next.
    EXPECT_EQ(HID_SetReport_Interrupt(handle, record(0x40, 0, 0, 5).data(), 66), HID_ERR_LENGTH);
    ASSERT_EQ(HID_SetReport_Interrupt(handle, record(0x40, 0, 0, 5).data(), 65), HID_OK);
    // The end record carries 1, the number of blocks sent before it. The block itself gets no
    // answer, so one report is waiting.
    ASSERT_EQ(HID_SetReport_Interrupt(handle, record(0x40, 1, 0xFFFFFFFF, 0).data(), 65), HID_OK);

    unsigned char reply[65];
    int got = 0;
    // The refused read must not use up the reply, because the next one still expects it.
    EXPECT_EQ(HID_GetReport_Interrupt(handle, reply, 64, 1, &got), HID_ERR_LENGTH);
    ASSERT_EQ(HID_GetReport_Interrupt(handle, reply, 65, 1, &got), HID_OK);
    EXPECT_EQ(got, 65);
    EXPECT_EQ(reply[0], 0);
    // Byte 2 of the station's record, moved one place by the report id; 0x81 is its
    // acknowledgement.
    EXPECT_EQ(reply[3], 0x81);

    // Nothing more to come: the read ends after its time-out, and an unbounded one fails at once.
    const auto before = clock.now();
    EXPECT_EQ(HID_GetReport_Interrupt(handle, reply, 65, 1, &got), HID_ERR_TIMEOUT);
    EXPECT_EQ(clock.now() - before, std::chrono::milliseconds(2000));
    HID_SetTimeouts(handle, -1, -1);
    EXPECT_EQ(HID_GetReport_Interrupt(handle, reply, 65, 1, &got), HID_ERR_TRANSFER);

    // Unplugged while open: transfers fail, the handle still counts as open until closed.
    bus->detach(station);
    EXPECT_EQ(HID_SetReport_Interrupt(handle, record(0x41, 0, 0, 0).data(), 65), HID_ERR_TRANSFER);
    EXPECT_EQ(HID_IsOpened(handle), 1);
    EXPECT_EQ(HID_Close(handle), HID_OK);
}

TEST_F(FenstrupTest, FlushesQueuedReportsAndRefusesFeatureReports)
{
    plugIn(1);
    ASSERT_EQ(HID_Open(handle, 0, kVid, kPid, 32), HID_OK);
    HID_SetTimeouts(handle, 100, 100);
    // No application was transferred, so the station refuses the program command. That refusal is
    // the queued report the flush has to remove.
    HID_SetReport_Interrupt(handle, record(0x41, 0, 0, 0).data(), 65);
    EXPECT_EQ(HID_FlushBuffers(handle), 1);
    unsigned char reply[65];
    int got = 0;
    EXPECT_EQ(HID_GetReport_Interrupt(handle, reply, 65, 1, &got), HID_ERR_TIMEOUT);

    unsigned char feature[8] = {3, 9, 9};
    // The failed call keeps the report id in byte 0 but clears the data after it, so the 9 does
    // not survive.
    EXPECT_EQ(HID_GetFeatureReport(handle, feature, 8), HID_ERR_TRANSFER);
    EXPECT_EQ(feature[0], 3);
    EXPECT_EQ(feature[1], 0);
}

TEST_F(FenstrupTest, DeInitClosesTheDevice)
{
    plugIn(1);
    HID_HANDLE first = HID_Init();
    ASSERT_EQ(HID_Open(first, 0, kVid, kPid, 32), HID_OK);
    // The only station is held by the other handle, so this one counts none until HID_DeInit gives
    // it back.
    EXPECT_EQ(HID_GetConnectedDeviceNum(handle, kVid, kPid), 0);
    EXPECT_EQ(HID_DeInit(first), HID_OK);
    EXPECT_EQ(HID_GetConnectedDeviceNum(handle, kVid, kPid), 1);
}
