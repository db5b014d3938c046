// Feeds arbitrary head-station answers to one client's reply handler and to its armed connect and
// detection procedures; read answers on the driver's own connection go to the data cache, whose
// directory is parsed after each, and every payload is read as PA values. The input is a run of records: u16 command, u16 flags, u8 payload length,
// payload (little-endian, cut at the end of the input).
#include "driver/common/DriverConfig.h"
#include "driver/common/FifoHandler.h"
#include "driver/common/QvmParameterTree.h"
#include "driver/core/BusPrmDetection.h"
#include "driver/core/ConnectSequence.h"
#include "driver/core/CrefKeeper.h"
#include "driver/core/Dpv1DataCache.h"
#include "driver/core/FdlMailbox.h"
#include "driver/core/HeadStationSession.h"
#include "driver/core/IdleHandler.h"
#include "driver/core/PaDecoding.h"
#include "driver/core/ZD_PB_Client.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

struct SilentContext : quandrix::ClientContext {
    std::unique_ptr<quandrix::StorageNode> tree = quandrix::BuildQvmParameterTree();
    std::filesystem::path path;
    quandrix::DriverConfig config;
    int SendReply(std::string_view, std::string_view) override { return 0; }
    quandrix::StorageNode& ParameterTree() override { return *tree; }
    const std::filesystem::path& ConfigPath() const override { return path; }
    const quandrix::DriverConfig& ReloadConfig() override { return config; }
    const quandrix::DriverConfig& Config() const override { return config; }
};

// One client for the whole run: it starts a thread.
quandrix::ZD_PB_Client& Client()
{
    static quandrix::ZD_PB_Client client;
    return client;
}

struct NoWait final : win32::Clock {
    TimePoint now() const override { return {}; }
    void sleepFor(std::chrono::milliseconds) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SilentContext context;
    quandrix::CrefKeeper crefs;
    quandrix::OwnC2Connection own;
    quandrix::SerialNumberCheck serial {true, "property_SerialNoPad", "0042"};
    quandrix::FifoHandler diagnostics(100);
    NoWait clock;
    quandrix::IdleHandler idle(context, Client(), crefs, own, serial, diagnostics);
    quandrix::ConnectSequence connect(context, Client());
    quandrix::BusPrmDetection detection(context, Client(), clock);
    quandrix::FdlMailbox fdl(Client(), clock);
    quandrix::Dpv1DataCache cache;
    idle.SetScanHooks({[&](std::uint32_t status, std::span<const std::uint8_t> answer) {
                           fdl.FdlAnswerArrived(status, answer);
                           quandrix::FdlAnswer taken;
                           fdl.FdlTakeAnswer(quandrix::FdlUser::Scan, taken);
                       },
                       [&](unsigned slot, unsigned index, std::span<const std::uint8_t> read) {
                           cache.CacheStore(5, slot, index, read);
                           quandrix::PaDirectory directory;
                           quandrix::ParseDirectory(cache, 5, directory);
                       }});
    crefs.Add(1);
    own.cref = 2;
    connect.Arm();
    detection.Arm();

    xwkip::ReceivedFrame frame;
    std::size_t at = 0;
    while (size - at >= 5) {
        frame.command = static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
        frame.flags = static_cast<std::uint16_t>(data[at + 2] | (data[at + 3] << 8));
        const std::size_t length = std::min<std::size_t>(data[at + 4], size - at - 5);
        frame.payload.fill(0);
        std::copy_n(data + at + 5, length, frame.payload.begin());
        frame.payloadLength = static_cast<std::uint32_t>(length);
        frame.length = static_cast<std::uint16_t>(length + 8);
        at += 5 + length;
        std::string text;
        for (const std::uint32_t type : {quandrix::patype::Float, quandrix::patype::FloatStatus,
                                         quandrix::patype::DiscreteStatus, quandrix::patype::Unsigned8})
            quandrix::PaValueText(frame.data(), type, text);
        quandrix::DecodeInteger(frame.data(), quandrix::patype::Integer32);
        const bool taken = connect.Offer(frame) | detection.Offer(frame);
        if (!taken)
            idle.Handle(frame);
        connect.Step();
        detection.Step();
    }
    return 0;
}
