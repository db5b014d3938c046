// The parameter, information and channel methods as a frame calls them, and what an observer may
// not do: validated documents out, a parameter document in only from an engineer and under a lock.
#include "implementation/dtmbaselibrary/base/tests/FrameSessionSupport.h"

#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/base/PersistenceManager.h"
#include "implementation/dtmbaselibrary/base/UIManager.h"
#include "platform/fdt/IDtmChannel.h"

namespace {

// Well-formed and with the right root element, but in the information schema's namespace. It
// therefore passes the XML check made before the lock and fails only at the one made under it.
constexpr const char16_t* kForeignNamespace =
    u"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'/>";
constexpr const char* kPermission = "Permission not granted due to user level";
constexpr const char* kNotAccepted = "The parameter document was not accepted";

// Calls the underscore methods with the out-parameters a frame would pass. The helpers check the
// common contract, S_OK and a non-null text, so the tests can look at content, error messages and
// lock calls alone.
class ParametersTest : public basetest::FrameSessionTest {
protected:
    _bstr_t GetParameters()
    {
        BSTR document = nullptr;
        EXPECT_EQ(dtm._GetParameters(_bstr_t(u"FDT"), &document), S_OK);
        EXPECT_NE(document, nullptr); // the empty text, never a null one
        // False attaches the BSTR without copying it, so the wrapper frees the string the DTM
        // allocated.
        return _bstr_t(document, false);
    }
    _bstr_t GetInformation()
    {
        BSTR document = nullptr;
        EXPECT_EQ(dtm._GetInformation(&document), S_OK);
        EXPECT_NE(document, nullptr);
        return _bstr_t(document, false);
    }
    // The HRESULT and the answer are separate results; Flag reduces the out-parameter to a bool.
    bool SetParameters(const _bstr_t& document)
    {
        return Flag([&](VARIANT_BOOL* r) { return dtm._SetParameters(_bstr_t(u"FDT"), document, r); });
    }
    // The texts of the error messages the frame received, in order.
    std::vector<std::string> ErrorMessages()
    {
        std::vector<std::string> texts;
        // OnErrorMessage carries the system tag first and the text last, hence back().
        for (const auto& call : frame->log().callsOf("IDtmEvents::OnErrorMessage"))
            texts.push_back(call.arguments.back());
        return texts;
    }
    // Configured, with the data set saved by the frame (clean): a last unlock gives the lock back.
    void ConfigureSaved(const char* userLevel = "planningEngineer")
    {
        // A last unlock on a dirty data set keeps the frame's lock until a save. Tests that expect
        // an immediate UnlockDataSet have to start from a saved data set.
        Configure(userLevel);
        com::ComPtr<IStream> stream;
        // TRUE ties the memory to the stream, which frees it on its last release. A failed ASSERT
        // leaves only this helper, and the calling test goes on.
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
        ASSERT_EQ(dtm._Save(stream.get(), TRUE), S_OK);
        ASSERT_EQ(dtm._IsDirty(), S_FALSE);
    }
    static bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
};

TEST_F(ParametersTest, GetParametersReturnsAValidDocumentOfTheDtm)
{
    Configure();
    const _bstr_t document = GetParameters();
    EXPECT_TRUE(GetXMLLoader().IsValid(_bstr_t(), document, true)) << document.toUtf8();
    EXPECT_TRUE(Contains(document.toUtf8(), "x-schema:DTMParameterSchema.xml"));
    // Either quote style is accepted, since the serialiser may choose it.
    EXPECT_TRUE(Contains(document.toUtf8(), "dtmDevTypeID=\"Osmarel\"") ||
                Contains(document.toUtf8(), "dtmDevTypeID='Osmarel'"))
        << document.toUtf8();
    const auto traced = logger.withText("Returned parameter document");
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0].details, document.toUtf8());
}

// A refusal by the state machine is not a COM error: the call returns S_OK with an empty string
// and logs the reason. Only a null out-pointer gives E_POINTER.
TEST_F(ParametersTest, ARefusedDocumentCallAnswersTheEmptyText)
{
    // NewCreated: the state machine refuses documents.
    EXPECT_EQ(GetParameters().length(), 0u);
    EXPECT_EQ(GetInformation().length(), 0u);
    EXPECT_TRUE(LoggedError("Operation rejected by the state machine"));
    EXPECT_EQ(dtm._GetParameters(_bstr_t(u"FDT"), nullptr), E_POINTER);
    EXPECT_EQ(dtm._GetInformation(nullptr), E_POINTER);
}

TEST_F(ParametersTest, TheDevicesInformationTextIsUsedWhenItHasOne)
{
    Configure();
    dtm.informationText =
        u"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmInfo>"
        u"<FDTVersion major='1' minor='2'/><fdt:VersionInformation name='Osmarel' vendor='VELDQUARN' version='1.2' "
        u"date='2024-03-15'/></DtmInfo><DtmDeviceTypes/></FDT>";
    EXPECT_EQ(GetInformation(), _bstr_t(dtm.informationText.c_str()));
    // The device is not asked to fill a document while it has a text of its own; the count moves
    // only after the text is cleared.
    EXPECT_EQ(dtm.informationFills, 0);
    EXPECT_TRUE(logger.has("Returned information XML"));
    // Without one, the device fills a document of the call.
    dtm.informationText.clear();
    GetInformation();
    EXPECT_EQ(dtm.informationFills, 1);
}

// An invalid document is still handed to the caller; the fault shows only in the log. Callers
// can't take a non-empty result as proof of validity.
TEST_F(ParametersTest, ADocumentThatStaysInvalidAfterFilteringIsReturnedAndLogged)
{
    Configure();
    // No DtmInfo: no filter makes this valid.
    dtm.informationText = u"<FDT xmlns='x-schema:DTMInformationSchema.xml'><DtmDeviceTypes/></FDT>";
    const _bstr_t returned = GetInformation();
    EXPECT_GT(returned.length(), 0u);
    EXPECT_TRUE(Contains(returned.toUtf8(), "DtmDeviceTypes")) << returned.toUtf8();
    EXPECT_TRUE(LoggedError("Invalid XML format"));
}

// An observer may read the document but not set it. Two messages reach the frame, first the
// specific reason and then the general one, and the right is checked before any lock is asked for.
TEST_F(ParametersTest, AnObserversDocumentIsRefusedTwiceAndNothingIsLocked)
{
    Configure("observer");
    const _bstr_t document = GetParameters();
    EXPECT_FALSE(SetParameters(document));
    const auto errors = ErrorMessages();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(Contains(errors[0], kPermission)) << errors[0];
    EXPECT_TRUE(Contains(errors[1], kNotAccepted)) << errors[1];
    EXPECT_EQ(Calls("IFdtContainer::LockDataSet"), 0u);
    EXPECT_EQ(dtm.parameterDocuments, 0);
    EXPECT_TRUE(LoggedError(kPermission));
}

// The lock is taken once and given back once although the call fails, so a bad document does not
// leave the data set locked. The device never sees it.
TEST_F(ParametersTest, ADocumentInAnotherNamespaceFailsUnderTheLock)
{
    ConfigureSaved();
    EXPECT_FALSE(SetParameters(_bstr_t(kForeignNamespace)));
    EXPECT_EQ(Calls("IFdtContainer::LockDataSet"), 1u);
    EXPECT_EQ(Calls("IFdtContainer::UnlockDataSet"), 1u);
    const auto errors = ErrorMessages();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(Contains(errors[0], "Invalid XML format")) << errors[0];
    EXPECT_TRUE(Contains(errors[1], kNotAccepted)) << errors[1];
    EXPECT_EQ(dtm.parameterDocuments, 0);
}

// The text breaks off inside its first tag. Parsing comes before locking, so no lock is requested,
// yet the same two-message pattern is kept.
TEST_F(ParametersTest, TextThatIsNoXmlIsRefusedBeforeTheLock)
{
    Configure();
    EXPECT_FALSE(SetParameters(_bstr_t(u"<FDT")));
    EXPECT_EQ(Calls("IFdtContainer::LockDataSet"), 0u);
    EXPECT_EQ(ErrorMessages().size(), 2u);
}

TEST_F(ParametersTest, AnAcceptedChangeIsPublishedAndTheFrameAskedToSave)
{
    ConfigureSaved();
    const _bstr_t document = GetParameters();
    ASSERT_GT(document.length(), 0u);
    // The document just read is sent back. The device stub counts it as a change by default, which
    // is what leads to the publish.
    EXPECT_TRUE(SetParameters(document));
    EXPECT_EQ(dtm.parameterDocuments, 1);
    EXPECT_EQ(dtm.receivedTag, "TAG"); // the frame's document reached the device
    EXPECT_EQ(dtm.GetDataSetState(), 1); // validModified
    EXPECT_EQ(dtm._IsDirty(), S_OK);     // published into the data set
    EXPECT_EQ(Calls("IFdtContainer::LockDataSet"), 1u);
    // The publish asks the frame to save, and so does the last unlock of the data set it made
    // dirty, which keeps the frame's lock until the frame has saved.
    EXPECT_EQ(Calls("IFdtContainer::SaveRequest"), 2u);
    EXPECT_EQ(Calls("IFdtContainer::UnlockDataSet"), 0u);
    EXPECT_TRUE(ErrorMessages().empty());
    com::ComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
    // The save makes the data set clean and releases the lock held back since the change.
    ASSERT_EQ(dtm._Save(stream.get(), TRUE), S_OK);
    EXPECT_EQ(Calls("IFdtContainer::UnlockDataSet"), 1u);
}

TEST_F(ParametersTest, ADocumentThatChangesNothingIsAcceptedWithoutAPublish)
{
    ConfigureSaved();
    // The device takes the document but reports no change. Nothing is published, the data set
    // stays clean, and the last unlock returns the frame's lock at once.
    dtm.parametersChange = false;
    EXPECT_TRUE(SetParameters(GetParameters()));
    EXPECT_EQ(dtm.parameterDocuments, 1);
    EXPECT_NE(dtm.GetDataSetState(), 1);
    EXPECT_EQ(Calls("IFdtContainer::SaveRequest"), 0u);
    EXPECT_EQ(Calls("IFdtContainer::UnlockDataSet"), 1u);
}

TEST_F(ParametersTest, ARefusedLockIsNoFailure)
{
    Configure();
    const _bstr_t document = GetParameters();
    // Copies the current script and alters one answer, so the rest of the frame's behaviour stays
    // as it was.
    auto script = frame->script();
    script.lockAnswer = VARIANT_FALSE;
    frame->setScript(script);
    EXPECT_FALSE(SetParameters(document));
    // Unlike a bad document, a refused lock sends no message to the frame; false is the only sign.
    EXPECT_TRUE(ErrorMessages().empty());
    EXPECT_EQ(dtm.parameterDocuments, 0);
    EXPECT_EQ(dtm._SetParameters(_bstr_t(u"FDT"), document, nullptr), E_POINTER);
    // The null out-pointer is rejected before locking, so the count still holds only the first
    // attempt.
    EXPECT_EQ(Calls("IFdtContainer::LockDataSet"), 1u);
}

// A refusal returns S_OK with a null collection, so callers must test the pointer. Once
// configured, repeated calls return the same object and not a new one each time.
TEST_F(ParametersTest, GetChannelsHandsOutTheOneCollection)
{
    com::ComPtr<IFdtChannelCollection> refused;
    EXPECT_EQ(dtm._GetChannels(refused.put()), S_OK); // NewCreated refuses
    EXPECT_FALSE(refused);
    Configure();
    com::ComPtr<IFdtChannelCollection> first;
    com::ComPtr<IFdtChannelCollection> second;
    EXPECT_EQ(dtm._GetChannels(first.put()), S_OK);
    EXPECT_EQ(dtm._GetChannels(second.put()), S_OK);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(dtm._GetChannels(nullptr), E_POINTER);
}

TEST_F(ParametersTest, AnObserverMayNotLockOrChangeTheDataSet)
{
    Configure("observer");
    // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so an answer left unwritten would be noticed.
    VARIANT_BOOL answer = 7;
    EXPECT_EQ(dtm._LockDataSet(&answer), S_OK);
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_TRUE(LoggedError(kPermission));

    _variant_t value(_bstr_t(u"x"));
    // Unlike the refused lock, a refused item is reported through the HRESULT as well as the
    // answer.
    EXPECT_EQ(dtm._SetItem(_bstr_t(u"Tag"), value, &answer), FrameworkErrorResult(585));
    EXPECT_EQ(answer, VARIANT_FALSE);

    // An observer's control is registered to show the data set, without a lock.
    auto control = com::makeObject<basetest::FakeControl, IDtmActiveXControl>();
    EXPECT_EQ(dtm._RegisterActiveXControl(_bstr_t(u"View.UICtrl"), _bstr_t(u"inv1"), control.get(), VARIANT_TRUE,
                                          &answer),
              S_OK);
    // The answer is false although the control is registered, as the next check shows, so it must
    // not be read as a failed registration.
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_TRUE(dtm.GetUIManager().IsUserControlRegistered(_bstr_t(u"View.UICtrl"), -1));
    EXPECT_EQ(Calls("IFdtContainer::LockDataSet"), 0u);
    // Closes the registered control while the test still holds its own reference to it.
    dtm.GetUIManager().CloseAll();
}

} // namespace
