// The DTM data set through IPersistStreamInit: golden data sets of three versions, load then save,
// the written layout, damaged streams, a failing save, and the data-set lock protocol with the frame.
#include "implementation/dtmbaselibrary/base/tests/PersistenceTestSupport.h"

#include "implementation/dtmbaselibrary/IDTMStatus.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"

#include <algorithm>
#include <future>

namespace basetest {
namespace {

// What a stored data set must yield after loading. The tag and bus parameters are the same in each
// file and are therefore checked in the test body.
struct Golden {
    const char* file;
    long dataSetState;
    bool modifiedInDevice;
    bool hasRepositoryItem;
};

// Runs the one test body for each stored version, each time with a fresh DTM from PersistenceTest.
class GoldenDataSetTest : public PersistenceTest, public ::testing::WithParamInterface<Golden> {};

TEST_P(GoldenDataSetTest, LoadsIntoAFreshDtmAndSavesTheSameBytes)
{
    const Golden& golden = GetParam();
    const Bytes bytes = ReadFixture(golden.file);
    ASSERT_FALSE(bytes.empty());
    const auto in = com::streamOf(bytes);

    ASSERT_EQ(persist->Load(in.get()), S_OK);

    // Loading initialises the device itself, exactly once; the test makes no call for it.
    EXPECT_EQ(dtm.initializations.load(), 1);
    EXPECT_EQ(dtm.tagObject.GetValue(), _bstr_t("TAG-7"));
    EXPECT_EQ(dtm.busParameters.GetValue(), _bstr_t("<BusParameters baud='12'/>"));
    EXPECT_EQ(dtm.GetDataSetState(), golden.dataSetState);
    EXPECT_EQ(dtm.GetIsModifiedInDevice(), golden.modifiedInDevice);
    EXPECT_EQ(dtm.GetState(), DtmState::ExistingCreated); // ExistingCreated
    EXPECT_EQ(dtm.GetDeviceType().GetVerInfo_Name(), _bstr_t("Stub"));
    // Only the files marked for it hold the item, so the others skip the lookup. The type is
    // checked as well as the value, because boolVal is one member of a union and means nothing
    // under another vt.
    if (golden.hasRepositoryItem) {
        const _variant_t item = manager().GetRepository().GetItem(_bstr_t("Channel1.protected"));
        EXPECT_EQ(item.vt, VT_BOOL);
        EXPECT_EQ(item.boolVal, VARIANT_TRUE);
    }
    // The import announced to the device, begin and end.
    EXPECT_EQ(dtm.events, (std::vector<long>{2, 3}));
    // A first load leaves the data set clean; its size is what was read.
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    ULARGE_INTEGER size{};
    // Sets bits in both 32-bit halves, so a GetSizeMax that wrote only the low part would be
    // caught.
    size.QuadPart = 0xFFFFFFFFFFFFull;
    ASSERT_EQ(persist->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, bytes.size());

    const auto out = com::streamOf({});
    Configure();
    ASSERT_EQ(persist->Save(out.get(), TRUE), S_OK);
    // Nothing was published between load and save, so the bytes come back unchanged and an old
    // data set keeps its old version. The format moves to version 4 only with a publish.
    EXPECT_EQ(com::bytesOf(out.get()), bytes);
}

INSTANTIATE_TEST_SUITE_P(Versions, GoldenDataSetTest,
                         ::testing::Values(Golden{"dataset-v0.bin", 0, false, false},
                                           Golden{"dataset-v2.bin", 1, false, false},
                                           Golden{"dataset-v4.bin", 3, true, true}),
                         [](const auto& info) {
                             // "dataset-v2.bin" -> "dataset_v2"
                             std::string name(info.param.file);
                             // Test names may hold only letters, digits and underscores, so the
                             // extension is cut off and the dash replaced.
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(PersistenceTest, APublishedDataSetIsVersionFourAndLoadsBack)
{
    ASSERT_EQ(persist->Load(com::streamOf(ReadFixture("dataset-v2.bin")).get()), S_OK);
    Configure();
    dtm.tagObject.SetValue(_bstr_t("TAG-8"));
    manager().GetRepository().SetItem(_bstr_t("k"), _variant_t(long(5)));
    // The false means no save request, which is why this publish needs no data-set lock.
    manager().Publish(false, true);
    EXPECT_EQ(persist->IsDirty(), S_OK);

    const auto out = com::streamOf({});
    // FALSE writes the data without clearing the dirty flag, as for a copy.
    ASSERT_EQ(persist->Save(out.get(), FALSE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK); // not cleared
    const Bytes written = com::bytesOf(out.get());
    // 0x48 is 72, the byte length of the marker: 36 characters of two bytes each. TextBytes puts
    // its own four-byte length in front, which is skipped below because it is spelled out here.
    Bytes start = {0x48, 0, 0, 0};
    const Bytes marker = TextBytes(u"786733B6-1A38-4008-8279-35199C31106C");
    start.insert(start.end(), marker.begin() + 4, marker.end());
    // Two little-endian numbers after the marker: version 4 at offset 4 + 72 = 76 and object count
    // 2 at offset 80. Other tests in the file rely on offset 80.
    start.insert(start.end(), {4, 0, 0, 0, 2, 0, 0, 0});
    // std::equal with three iterators reads start.size() bytes from written without checking its
    // length, so this must hold first.
    ASSERT_GT(written.size(), start.size());
    EXPECT_TRUE(std::equal(start.begin(), start.end(), written.begin()));

    // A second device does the loading, so the values can come only from the stream and not from
    // memory left over in dtm.
    PersistDevice other;
    ASSERT_TRUE(other.Initialize(TestModule()));
    const auto again = com::makeObject<PersistObject>(&other);
    ASSERT_EQ(again->Load(com::streamOf(written).get()), S_OK);
    EXPECT_EQ(other.tagObject.GetValue(), _bstr_t("TAG-8"));
    EXPECT_EQ(other.GetDataSetState(), 1);
    EXPECT_EQ(other.GetPersistenceManager().GetRepository().GetItem(_bstr_t("k")).lVal, 5);
    // This device was initialised by the test itself, so the test also has to terminate it.
    other.TerminateBase();
}

TEST_F(PersistenceTest, AStreamStandingAtItsEndIsReadFromItsStart)
{
    const Bytes bytes = ReadFixture("dataset-v4.bin");
    const auto in = com::streamOf(bytes);
    LARGE_INTEGER none{};
    // Leaves the read position behind the last byte. A loader reading from the current position
    // would find no data and fail.
    in->Seek(none, STREAM_SEEK_END, nullptr);
    ASSERT_EQ(persist->Load(in.get()), S_OK);
    EXPECT_EQ(dtm.tagObject.GetValue(), _bstr_t("TAG-7"));
}

// Objects are read in the order they were registered, up to the stored count. With 1 instead of 2
// only the tag is read, and the bus parameters keep the value set beforehand; the load still
// succeeds.
TEST_F(PersistenceTest, AStoredObjectCountBelowTheRegisteredObjectsLeavesTheRestAlone)
{
    Bytes bytes = ReadFixture("dataset-v4.bin");
    bytes[80] = 1; // the object count after marker and version
    dtm.busParameters.ReadFromXML(_bstr_t("kept"));
    ASSERT_EQ(persist->Load(com::streamOf(bytes).get()), S_OK);
    EXPECT_EQ(dtm.tagObject.GetValue(), _bstr_t("TAG-7"));
    EXPECT_EQ(dtm.busParameters.GetValue(), _bstr_t("kept"));
}

// Describes one edit to a good data set; value decides whether offset is an index or a new length.
struct Damage {
    const char* name;
    std::size_t offset; // where a byte is replaced, or the length to cut to
    int value;          // the new byte; -1 cuts the data set at the offset
};

class DamagedDataSetTest : public PersistenceTest, public ::testing::WithParamInterface<Damage> {};

// The cases break different stages. At 450 the byte count becomes 11, odd for two-byte characters;
// at 453 its top byte 0x7F asks for some two thousand million bytes from a 520-byte file; cutting
// to 510 loses the last ten bytes; 0x0D at 446 is VT_UNKNOWN, an object where a plain value
// belongs. Each must fail alike and leave the DTM usable.
TEST_P(DamagedDataSetTest, FailsWithAStreamErrorAndCanBeLoadedAfterwards)
{
    const Damage& damage = GetParam();
    const Bytes good = ReadFixture("dataset-v4.bin");
    Bytes bad = good;
    if (damage.value < 0)
        bad.resize(damage.offset);
    else
        bad[damage.offset] = static_cast<std::uint8_t>(damage.value);

    EXPECT_EQ(persist->Load(com::streamOf(bad).get()), E_FAIL);
    EXPECT_EQ(dtm.GetState(), DtmState::Up); // unchanged
    EXPECT_TRUE(logger_.has("Stream error"));
    // The end of the import is announced also for a failed load.
    ASSERT_FALSE(dtm.events.empty());
    // Only the last event is checked, because a load may also fail before the begin is announced,
    // as with a refused device type.
    EXPECT_EQ(dtm.events.back(), 3);

    // A later good load initialises nothing a second time and reads each object once.
    ASSERT_EQ(persist->Load(com::streamOf(good).get()), S_OK);
    Configure();
    EXPECT_EQ(dtm.initializations.load(), 1);
    const auto out = com::streamOf({});
    // Without this publish the save would return the loaded bytes and the count below would merely
    // repeat the file's. Publishing writes the objects registered now, so a failed load that
    // registered them twice would show.
    manager().Publish(false, true);
    ASSERT_EQ(persist->Save(out.get(), TRUE), S_OK);
    EXPECT_EQ(com::bytesOf(out.get()).at(80), 2); // still two objects
}

// Offsets in dataset-v4.bin: 84 device-type count, 402 repository item count, 446 VARIANT type,
// 450 first object's count; the file is 520 bytes long.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedDataSetTest,
                         ::testing::Values(Damage{"OddObjectLength", 450, 0x0B},
                                           Damage{"ObjectLengthPastTheEnd", 453, 0x7F},
                                           Damage{"CutInsideTheLastObject", 510, -1},
                                           Damage{"ObjectInTheRepository", 446, 0x0D}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PersistenceTest, ARefusedDeviceTypeFailsWithoutInitialisingTheDevice)
{
    dtm.acceptDeviceType = false;
    EXPECT_EQ(persist->Load(com::streamOf(ReadFixture("dataset-v2.bin")).get()), E_FAIL);
    EXPECT_EQ(dtm.initializations.load(), 0);
    // Only the end of the import is announced. A device must therefore cope with a 3 that no 2
    // came before.
    EXPECT_EQ(dtm.events, (std::vector<long>{3}));
    EXPECT_EQ(dtm.GetState(), DtmState::Up);
}

TEST_F(PersistenceTest, AFailedWriteFailsTheSaveAndKeepsTheDataSetDirty)
{
    ASSERT_EQ(persist->Load(com::streamOf(ReadFixture("dataset-v4.bin")).get()), S_OK);
    Configure();
    // Makes the data set dirty, so there is a flag that the failed save could wrongly clear.
    manager().Publish(false, true);
    const auto failing = com::makeObject<FailingStream>();
    EXPECT_EQ(persist->Save(failing.get(), TRUE), E_FAIL);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    // The frame hears of changed parameters only after a successful save.
    EXPECT_TRUE(frame->log().callsOf("IDtmEvents::OnParameterChanged").empty());
}

TEST_F(PersistenceTest, BeforeAnyPublishOrLoadNothingIsWritten)
{
    ASSERT_EQ(persist->InitNew(), S_OK);
    EXPECT_EQ(dtm.GetState(), DtmState::NewCreated);
    ULARGE_INTEGER size{};
    ASSERT_EQ(persist->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, 0u);
    // A new data set counts as dirty from the start, although there are no bytes to write yet.
    EXPECT_EQ(persist->IsDirty(), S_OK);
    EXPECT_EQ(persist->Save(com::streamOf({}).get(), TRUE), E_FAIL); // not in state NewCreated
    Configure();
    const auto out = com::streamOf({});
    // Saving an empty data set succeeds and writes nothing. The 2 stands for a caller that passes
    // a BOOL other than 1.
    EXPECT_EQ(persist->Save(out.get(), 2), S_OK);
    EXPECT_TRUE(com::bytesOf(out.get()).empty());
    EXPECT_EQ(persist->IsDirty(), S_FALSE); // 2 counts as true
    EXPECT_EQ(persist->GetSizeMax(nullptr), E_POINTER);
}

// --- The lock protocol against the frame --------------------------------------------------------

TEST_F(PersistenceTest, TwoLocksOnACleanDataSetTakeAndGiveBackOneFrameLock)
{
    // The load leaves the data set clean, so the last unlock can return the frame's lock at once
    // instead of waiting for a save.
    ASSERT_EQ(persist->Load(com::streamOf(ReadFixture("dataset-v4.bin")).get()), S_OK);
    Configure();
    EXPECT_TRUE(manager().LockDataSet());
    EXPECT_TRUE(manager().LockDataSet());
    manager().UnlockDataSet();
    manager().UnlockDataSet();
    manager().UnlockDataSet(); // count 0: nothing
    // Locks are counted inside the DTM: only the step from 0 to 1 and the step back to 0 reach the
    // frame.
    EXPECT_EQ(frame->log().callsOf("IFdtContainer::LockDataSet").size(), 1u);
    EXPECT_EQ(frame->log().callsOf("IFdtContainer::UnlockDataSet").size(), 1u);
    EXPECT_TRUE(frame->log().callsOf("IFdtContainer::SaveRequest").empty());
}

TEST_F(PersistenceTest, TheLastUnlockOfADirtyDataSetWaitsForTheSave)
{
    ASSERT_EQ(persist->Load(com::streamOf(ReadFixture("dataset-v4.bin")).get()), S_OK);
    Configure();
    ASSERT_TRUE(manager().LockDataSet());
    dtm.tagObject.SetValue(_bstr_t("changed"));
    // Has to come after LockDataSet, since a publish that asks for a save does nothing without a
    // lock.
    manager().Publish(true, false);
    EXPECT_EQ(frame->log().callsOf("IFdtContainer::SaveRequest").size(), 1u);
    manager().UnlockDataSet();
    // The count is back at zero, but the frame's lock is kept, so nobody else can change the data
    // set before its changes are stored. The unlock asks for a save once more instead.
    EXPECT_TRUE(manager().IsUnlockPending());
    EXPECT_TRUE(frame->log().callsOf("IFdtContainer::UnlockDataSet").empty());
    EXPECT_EQ(frame->log().callsOf("IFdtContainer::SaveRequest").size(), 2u);

    // A lock before the save takes the held one over without asking the frame.
    ASSERT_TRUE(manager().LockDataSet());
    EXPECT_EQ(frame->log().callsOf("IFdtContainer::LockDataSet").size(), 1u);
    // Leaves the unlock pending again, so the save below is what finally releases the lock, once,
    // however often it was taken over.
    manager().UnlockDataSet();

    const auto out = com::streamOf({});
    ASSERT_EQ(persist->Save(out.get(), TRUE), S_OK);
    EXPECT_EQ(frame->log().callsOf("IFdtContainer::UnlockDataSet").size(), 1u);
    EXPECT_EQ(frame->log().callsOf("IDtmEvents::OnParameterChanged").size(), 1u);
    EXPECT_EQ(manager().GetLockCount(), 0u);
    EXPECT_FALSE(manager().IsUnlockPending());
}

TEST_F(PersistenceTest, PublishingWithASaveRequestNeedsALock)
{
    Configure();
    dtm.tagObject.SetValue(_bstr_t("x"));
    // Without a lock the call is logged and abandoned, which leaves the stream empty. The next
    // publish asks for no save and goes through unlocked.
    manager().Publish(true, false);
    EXPECT_TRUE(logger_.has("Publish was called without having a lock!"));
    EXPECT_EQ(manager().GetStreamSize(), 0u);
    manager().Publish(false, true);
    EXPECT_GT(manager().GetStreamSize(), 0u);

    // Nothing modified on a clean data set: no serialisation and no request.
    const auto out = com::streamOf({});
    // The save clears the dirty flag, the first condition for the publish below to be skipped; no
    // object modified since is the second.
    ASSERT_EQ(persist->Save(out.get(), TRUE), S_OK);
    ASSERT_TRUE(manager().LockDataSet());
    const Bytes before = manager().GetCachedBytes();
    manager().Publish(true, false);
    EXPECT_TRUE(frame->log().callsOf("IFdtContainer::SaveRequest").empty());
    EXPECT_EQ(manager().GetCachedBytes(), before);
    manager().UnlockDataSet();
}

TEST_F(PersistenceTest, ARefusedUnlockIsReportedToTheFrame)
{
    auto script = frame->script();
    script.unlockAnswer = VARIANT_FALSE;
    frame->setScript(script);
    ASSERT_EQ(persist->Load(com::streamOf(ReadFixture("dataset-v4.bin")).get()), S_OK);
    Configure();
    ASSERT_TRUE(manager().LockDataSet());
    manager().UnlockDataSet();
    // The DTM gives up its own count even when the frame refuses, so a later lock starts from zero
    // and asks the frame again.
    EXPECT_EQ(manager().GetLockCount(), 0u);
    const auto errors = frame->log().callsOf("IDtmEvents::OnErrorMessage");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].arguments.back().find("DataSet cannot be unlocked"), std::string::npos);
}

// The frame calls back into the DTM (on its own thread, for the DTM's worker) while it grants the
// lock: the nested call belongs to the worker's causality chain and passes the lock-count lock.
TEST_F(PersistenceTest, AFrameCallingBackDuringTheLockDoesNotDeadlock)
{
    ASSERT_EQ(persist->Load(com::streamOf(ReadFixture("dataset-v4.bin")).get()), S_OK);
    Configure();
    bool calledBack = false;
    auto script = frame->script();
    // Runs while the frame is still inside LockDataSet. Both calls need the lock the worker holds,
    // so they would hang if the nested call were treated as a stranger. The count is still 0
    // because it is raised only after the frame agrees.
    script.onLockDataSet = [&] {
        manager().SetExternallyLocked(false);
        calledBack = manager().GetLockCount() == 0;
    };
    frame->setScript(script);

    // The worker enters the multithreaded apartment, so its calls to the frame have to be carried
    // over to the test's thread.
    auto worker = std::async(std::launch::async, [&] {
        com::ApartmentScope apartment(COINIT_MULTITHREADED);
        const bool locked = manager().LockDataSet();
        manager().UnlockDataSet();
        return locked;
    });
    // This thread must keep serving calls until the unlock arrives. Waiting for the worker
    // directly would block both threads, each needing the other.
    ASSERT_TRUE(frame->log().serveUntil("IFdtContainer::UnlockDataSet"));
    // The worker may still be returning from its last call, so it is polled with a zero wait while
    // calls go on being served.
    ASSERT_TRUE(ServeUntil([&] { return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(worker.get());
    EXPECT_TRUE(calledBack);
    EXPECT_NE(frame->log().callsOf("IFdtContainer::LockDataSet").at(0).thread, std::thread::id());
}

} // namespace
} // namespace basetest

namespace basetest {
namespace {

// The method locks, publishes and unlocks by itself, and does none of it before the DTM is
// configured. Since the change is not saved yet, the frame's lock is still held when it returns.
TEST_F(PersistenceTest, PublishIfConfiguredPublishesOnlyAConfiguredDtm)
{
    ASSERT_EQ(persist->Load(com::streamOf(ReadFixture("dataset-v4.bin")).get()), S_OK);
    dtm.tagObject.SetValue(_bstr_t("changed"));
    dtm.PublishIfConfigured(); // ExistingCreated: nothing
    EXPECT_TRUE(frame->log().callsOf("IFdtContainer::LockDataSet").empty());
    Configure();
    dtm.PublishIfConfigured();
    EXPECT_EQ(frame->log().callsOf("IFdtContainer::LockDataSet").size(), 1u);
    EXPECT_EQ(frame->log().callsOf("IFdtContainer::SaveRequest").size(), 2u); // the publish's and the unlock's
    EXPECT_TRUE(manager().IsUnlockPending());
}

} // namespace
} // namespace basetest
