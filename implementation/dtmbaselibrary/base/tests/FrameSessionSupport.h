#pragma once
// A frame session against the DTM base: a device whose hooks answer as the test says, a frame of
// tools/fdtframe with the documents' schemas, and the IDtm calls as the frame makes them.
#include "implementation/dtmbaselibrary/base/tests/BaseTestSupport.h"
#include "implementation/dtmbaselibrary/documents/DTMInformationDocumentImpl.h"
#include "implementation/dtmbaselibrary/documents/DTMParameterDocument.h"
#include "implementation/dtmbaselibrary/documents/DeviceType.h"
#include "platform/fdt/IFdtCommunication.h"
#include "tools/fdtframe/FakeCommunication.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"

#include <stdexcept>
#include <string>

namespace basetest {

// The frame's user information naming a user of the level ("observer", "planningEngineer", ...).
inline _bstr_t UserInformation(const char* level)
{
    return _bstr_t(("<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation userLevel='" +
                    std::string(level) + "' userName='anna'/></FDT>")
                       .c_str());
}

// A device whose hooks answer as the test says and count how often they were asked.
class ScriptedDevice : public StubDevice {
public:
    bool AcceptDeviceType(CDeviceType& type) override
    {
        acceptedName = type.GetDtmDevTypeID().toUtf8();
        return acceptDeviceType;
    }
    void OnInitialize(CDeviceType&) override { ++initialized; }
    bool Callback_PrepareCommunication() override
    {
        if (prepareThrows)
            throw std::runtime_error("no bus");
        return prepareCommunication;
    }
    bool ReleaseCommunication(bool& willSignal) override
    {
        willSignal = signalsLater;
        return releaseCommunication;
    }
    bool Callback_PrepareToDelete() override { return prepareToDelete; }
    bool Terminate() override { return terminate; }
    void LoadConfiguration(const _bstr_t& language) override
    {
        ++languageLoads;
        StubDevice::LoadConfiguration(language);
    }
    bool Callback_SetParameterDocument(CDTMParameterDocument& document) override
    {
        ++parameterDocuments;
        receivedTag = document.GetTag().toUtf8();
        return parametersChange;
    }
    _bstr_t GetText5() override { return _bstr_t(informationText.c_str()); }
    void Callback_GetDTMInformation(CDTMInformationDocumentImpl&) override { ++informationFills; }

    bool acceptDeviceType = true;
    bool prepareCommunication = true;
    bool prepareThrows = false;
    bool releaseCommunication = true;
    bool signalsLater = false;
    bool prepareToDelete = true;
    bool terminate = true;
    int initialized = 0;
    int languageLoads = 0;
    std::string acceptedName;
    bool parametersChange = true;
    int parameterDocuments = 0;
    std::string receivedTag;
    std::u16string informationText;
    int informationFills = 0;
};

class FrameSessionTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        dtm.tag = "TAG";
        ASSERT_TRUE(InitializeDtm());
        // The frame's IPersistStreamInit::InitNew: a new data set in NewCreated.
        ASSERT_EQ(dtm._InitNew(), S_OK);
        fdtframe::FrameScript script;
        script.schemaPath = std::filesystem::path(ZX_DOCUMENT_SCHEMAS).u16string();
        auto made = fdtframe::Frame::create(std::move(script));
        container = made.container;
        frame = made.frame;
    }
    void TearDown() override { dtm.TerminateBase(); }
    // The second form of Initialize (release mode 2) unless a test's fixture says otherwise.
    virtual bool InitializeDtm() { return dtm.Initialize(TestModule()); }

    // Each call's answer: S_OK and the out flag.
    bool Environment()
    {
        return Flag([&](VARIANT_BOOL* r) { return dtm._Environment(_bstr_t(u"System/Tag"), container.get(), r); });
    }
    bool InitNew(const char16_t* document = kDeviceType)
    {
        return Flag([&](VARIANT_BOOL* r) { return dtm._InitNew(_bstr_t(document), r); });
    }
    bool Config(const char* userLevel = "planningEngineer")
    {
        return Flag([&](VARIANT_BOOL* r) { return dtm._Config(UserInformation(userLevel), r); });
    }
    bool SetCommunication()
    {
        return Flag([&](VARIANT_BOOL* r) { return dtm._SetCommunication(communication.get(), r); });
    }
    bool PrepareToReleaseCommunication()
    {
        return Flag([&](VARIANT_BOOL* r) { return dtm._PrepareToReleaseCommunication(r); });
    }
    bool ReleaseCommunication() { return Flag([&](VARIANT_BOOL* r) { return dtm._ReleaseCommunication(r); }); }
    bool PrepareToDelete() { return Flag([&](VARIANT_BOOL* r) { return dtm._PrepareToDelete(r); }); }
    bool SetLanguage(long id) { return Flag([&](VARIANT_BOOL* r) { return dtm._SetLanguage(id, r); }); }
    bool PrepareToRelease() { return Flag([&](VARIANT_BOOL* r) { return dtm._PrepareToRelease(r); }); }

    // Up to Configured, as a frame does it.
    void Configure(const char* userLevel = "planningEngineer")
    {
        ASSERT_TRUE(Environment());
        ASSERT_TRUE(InitNew());
        ASSERT_TRUE(Config(userLevel));
        ASSERT_EQ(dtm.GetState(), DtmState::Configured);
    }

    // The logical thread of the test (the apartment the frame and the DTM live in).
    static GUID OwnLogicalThread()
    {
        GUID id{};
        CoGetCurrentLogicalThreadId(&id);
        return id;
    }

    template <class Call>
    static bool Flag(Call&& call)
    {
        VARIANT_BOOL result = 7;
        EXPECT_EQ(call(&result), S_OK);
        EXPECT_TRUE(result == VARIANT_TRUE || result == VARIANT_FALSE);
        return result == VARIANT_TRUE;
    }

    std::size_t Calls(const std::string& method) { return frame->log().callsOf(method).size(); }
    // Whether a level-1 entry carries the error's description.
    bool LoggedError(const char* description)
    {
        for (const Entry& entry : logger.entries())
            if (entry.level == LOG_LEVEL_ERROR && entry.text == description)
                return true;
        return false;
    }

    CapturingLogger logger;
    ScriptedDevice dtm;
    com::ComPtr<IFdtContainer> container;
    fdtframe::Frame* frame = nullptr;
    com::ComPtr<IFdtCommunication> communication = com::makeObject<fdtframe::FakeCommunication, IFdtCommunication>();
};

} // namespace basetest
