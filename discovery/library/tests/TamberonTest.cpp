// libTamberon.so as a host program uses it: loaded with dlopen, its six exports bound by name. The
// simulation modes need no window and no network; the real picker runs inside a private network
// namespace against three simulated devices, answered through the host's dialog hook.
#include "discovery/core/ZanDrolixAddressInfo.h"
#include "discovery/core/tests/SimulatedNetwork.h"
#include "discovery/library/Tamberon.h"
#include "platform/ui/Prompt.h"
#include "tools/testsupport/QtApplication.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using discovery::ZanDrolixAddressInfo;

namespace {

class Tamberon : public testing::Test {
protected:
    void SetUp() override
    {
        handle = dlopen(TAMBERON_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        Initialize = bind<DiscoverInitializeFunction>("DiscoverInitialize");
        Deinitialize = bind<DiscoverDeinitializeFunction>("DiscoverDeinitialize");
        SelectOne = bind<DiscoverSelectFunction>("DiscoverSelectOne");
        SelectMore = bind<DiscoverSelectFunction>("DiscoverSelectMore");
        Version = bind<DiscoverVersionFunction>("DiscoverVersion");
        DeleteBuffer = bind<DiscoverDeleteBufferFunction>("DiscoverDeleteBuffer");
    }
    void TearDown() override
    {
        if (Deinitialize) {
            EXPECT_EQ(Deinitialize(), 0);
        }
        if (handle)
            dlclose(handle);
    }

    template <typename Function>
    Function bind(const char* name)
    {
        void* symbol = dlsym(handle, name);
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<Function>(symbol);
    }

    void* handle = nullptr;
    DiscoverInitializeFunction Initialize = nullptr;
    DiscoverDeinitializeFunction Deinitialize = nullptr;
    DiscoverSelectFunction SelectOne = nullptr;
    DiscoverSelectFunction SelectMore = nullptr;
    DiscoverVersionFunction Version = nullptr;
    DiscoverDeleteBufferFunction DeleteBuffer = nullptr;
};

// A pointer the library must not touch.
ZanDrolixAddressInfo* const kUntouched = reinterpret_cast<ZanDrolixAddressInfo*>(0x1234);

} // namespace

TEST_F(Tamberon, ExportsOnlyItsSixFunctionsAndItsVersion)
{
    EXPECT_EQ(dlsym(handle, "_ZN9discovery19TMainForm_DiscoveryD0Ev"), nullptr);
    EXPECT_EQ(Version(nullptr), -1);
    char* text = nullptr;
    ASSERT_EQ(Version(&text), 0);
    EXPECT_STREQ(text, "V1.4.6");
    DeleteBuffer(reinterpret_cast<void**>(&text), nullptr);
    EXPECT_EQ(text, nullptr);
    DeleteBuffer(nullptr, nullptr);
    void* empty = nullptr;
    DeleteBuffer(&empty, &empty); // a null buffer is allowed
}

TEST_F(Tamberon, PickingWithoutAWindowGivesMinusOne)
{
    ZanDrolixAddressInfo* out = kUntouched;
    EXPECT_EQ(SelectOne(0, &out), -1);
    EXPECT_EQ(SelectMore(1, &out), -1);
    EXPECT_EQ(out, kUntouched);
    ASSERT_EQ(Deinitialize(), 0);
    EXPECT_EQ(SelectOne(0, &out), -1);
}

TEST_F(Tamberon, SimulationModesAnswerWithoutAWindow)
{
    struct Case {
        int mode;
        int kind;
        int result;
        std::vector<std::string> addresses;
        std::vector<std::uint16_t> ports;
    };
    const std::vector<std::string> three { "10.0.0.100", "10.0.0.101", "10.0.0.102" };
    const Case cases[] = {
        { 1, 0, 0, {}, {} },
        { 1, 2, 0, {}, {} },
        { 2, 0, 1, { "192.168.1.2" }, { 80 } },
        { 2, 1, 1, { "192.168.1.2" }, { 38890 } },
        { 2, 2, 1, { "192.168.1.2" }, { 38888 } },
        { 2, 7, 1, { "192.168.1.2" }, { 0 } },
        { 3, 0, 3, three, { 8080, 8081, 8082 } },
        { 3, 1, 3, three, { 38890, 38891, 38892 } },
        { 3, 2, 3, three, { 38888, 38889, 38890 } },
        { 3, -1, 3, three, { 0, 0, 0 } },
        { 4, 0, -11, {}, {} },
        { -1, 1, -11, {}, {} },
        { 99, 2, -11, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " kind " + std::to_string(c.kind));
        ASSERT_EQ(Initialize(nullptr, c.mode), 0);
        for (const DiscoverSelectFunction select : { SelectOne, SelectMore }) {
            ZanDrolixAddressInfo* out = kUntouched;
            ASSERT_EQ(select(c.kind, &out), c.result);
            if (c.result <= 0) {
                EXPECT_EQ(out, kUntouched);
                continue;
            }
            for (int i = 0; i < c.result; ++i) {
                EXPECT_STREQ(out[i].Address, c.addresses[static_cast<std::size_t>(i)].c_str());
                EXPECT_EQ(out[i].Port, c.ports[static_cast<std::size_t>(i)]);
            }
            DeleteBuffer(reinterpret_cast<void**>(&out), nullptr);
            EXPECT_EQ(out, nullptr);
        }
    }
    // A null result pointer is refused where records would be stored.
    ASSERT_EQ(Initialize(nullptr, 2), 0);
    EXPECT_EQ(SelectOne(0, nullptr), -2);
    ASSERT_EQ(Initialize(nullptr, 1), 0);
    EXPECT_EQ(SelectMore(0, nullptr), 0);
    ASSERT_EQ(Initialize(nullptr, 0), 0); // the real window, made on this GUI thread
    EXPECT_EQ(SelectOne(0, nullptr), -2);
}

// The real picker inside a private network, answered through the host's dialog hook as the host's
// own dialogs are: cancelled it returns 0; OK without a selection brings its message box to the same
// hook and leaves the picker open; with the three devices found and all picked it returns them in
// list order with the port asked for. A dialog that runs a modal loop past the hook is closed by a
// watchdog and fails the test.
TEST_F(Tamberon, PickerIsAnsweredThroughTheHostsDialogHook)
{
    ZX_RUN_IN_PRIVATE_NETWORK();
    discoverytest::SimulatedNetwork network;
    std::string error;
    ASSERT_TRUE(network.Start(3, &error)) << error;
    ASSERT_EQ(Initialize(nullptr, 0), 0);

    QStringList escaped;
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&escaped] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            escaped << modal->windowTitle();
            modal->close();
        }
    });
    watchdog.start(200);
    QStringList boxes;
    std::function<int(QDialog&)> answerPicker;
    ui::SetPromptFunction([&](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            boxes << box->text();
            return int(QMessageBox::Ok);
        }
        dialog.show();
        return answerPicker(dialog);
    });

    answerPicker = [](QDialog& picker) {
        picker.findChild<QPushButton*>("ButtonOk")->click();
        EXPECT_TRUE(picker.isVisible());
        picker.findChild<QPushButton*>("ButtonCancel")->click();
        return picker.result();
    };
    ZanDrolixAddressInfo* out = kUntouched;
    EXPECT_EQ(SelectOne(0, &out), 0);
    EXPECT_EQ(out, kUntouched);
    EXPECT_EQ(boxes.join('|').toStdString(), "Please select a station.");

    answerPicker = [](QDialog& picker) {
        auto* list = picker.findChild<QTreeView*>("ListViewDevices");
        // Searches again every second while the veth link comes up, for at most 15 s.
        for (int second = 0; second < 15 && list->model()->rowCount() < 3; ++second) {
            QMetaObject::invokeMethod(&picker, "Refresh1Click");
            testsupport::waitUntilProcessingEvents([list] { return list->model()->rowCount() == 3; },
                                                   std::chrono::seconds(1));
        }
        list->selectAll();
        picker.findChild<QPushButton*>("ButtonOk")->click();
        return picker.result();
    };
    ASSERT_EQ(SelectMore(1, &out), 3);
    EXPECT_STREQ(out[0].Address, "10.77.0.13");
    EXPECT_STREQ(out[1].Address, "10.77.0.12");
    EXPECT_STREQ(out[2].Address, "10.77.0.11");
    EXPECT_EQ(out[0].Port, 38890);
    DeleteBuffer(reinterpret_cast<void**>(&out), nullptr);
    ui::SetPromptFunction({});
    EXPECT_TRUE(escaped.isEmpty()) << "dialogs run past the hook: " << escaped.join("|").toStdString();
    EXPECT_EQ(Deinitialize(), 0);
    EXPECT_EQ(SelectOne(0, &out), -1);
}
