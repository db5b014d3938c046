#pragma once
// The persistence tests' device and DTM object: a device that accepts every device type, registers
// two data-set objects when initialised and records its framework events, and a COM object that
// offers the DTM's IPersistStreamInit bodies as the DTM's COM class does.
#include "implementation/dtmbaselibrary/base/StringObject.h"
#include "implementation/dtmbaselibrary/base/PersistenceManager.h"
#include "implementation/dtmbaselibrary/base/tests/BaseTestSupport.h"
#include "platform/com/Persist.h"
#include "platform/com/StreamBytes.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace basetest {

class PersistDevice : public StubDevice {
public:
    bool AcceptDeviceType(CDeviceType&) override { return acceptDeviceType; }
    void OnInitialize(CDeviceType&) override
    {
        ++initializations;
        GetPersistenceManager().AddPersistence(&tagObject);
        GetPersistenceManager().AddPersistence(&busParameters);
    }
    void OnFrameworkEvent(long code) override { events.push_back(code); }

    bool acceptDeviceType = true;
    std::atomic<int> initializations{0};
    std::vector<long> events;
    CStringObject tagObject;
    CStringObject busParameters;
};

// The DTM's COM class as far as persistence goes: every call to the body of the same name.
class PersistObject : public IPersistStreamInit {
public:
    using Interfaces = com::InterfaceMap<IPersistStreamInit, com::As<IPersist, IPersistStreamInit>>;
    explicit PersistObject(CDTMBase* dtm) : dtm_(dtm) {}
    HRESULT GetClassID(CLSID* classId) override { return dtm_->_GetClassID(classId); }
    HRESULT IsDirty() override { return dtm_->_IsDirty(); }
    HRESULT Load(IStream* stream) override { return dtm_->_Load(stream); }
    HRESULT Save(IStream* stream, BOOL clearDirty) override { return dtm_->_Save(stream, clearDirty); }
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override { return dtm_->_GetSizeMax(size); }
    HRESULT InitNew() override { return dtm_->_InitNew(); }

protected:
    ~PersistObject() = default;

private:
    CDTMBase* dtm_;
};

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadFixture(const std::string& name)
{
    std::ifstream file(std::string(ZX_BASE_FIXTURES) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The stream form of a text: u32 byte count and UTF-16LE code units.
inline Bytes TextBytes(const std::u16string& text)
{
    Bytes bytes;
    const std::uint32_t count = static_cast<std::uint32_t>(text.size() * 2);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

// A memory stream whose writes fail once armed, as a full disk does.
class FailingStream : public IStream {
public:
    using Interfaces = com::InterfaceMap<IStream, com::As<ISequentialStream, IStream>>;
    FailingStream() { CreateStreamOnHGlobal(nullptr, TRUE, inner_.put()); }
    HRESULT Read(void* b, ULONG s, ULONG* r) override { return inner_->Read(b, s, r); }
    HRESULT Write(const void*, ULONG, ULONG* written) override
    {
        if (written != nullptr)
            *written = 0;
        return STG_E_MEDIUMFULL;
    }
    HRESULT Seek(LARGE_INTEGER m, DWORD o, ULARGE_INTEGER* p) override { return inner_->Seek(m, o, p); }
    HRESULT SetSize(ULARGE_INTEGER s) override { return inner_->SetSize(s); }
    HRESULT CopyTo(IStream* t, ULARGE_INTEGER s, ULARGE_INTEGER* r, ULARGE_INTEGER* w) override
    {
        return inner_->CopyTo(t, s, r, w);
    }
    HRESULT Commit(DWORD f) override { return inner_->Commit(f); }
    HRESULT Revert() override { return inner_->Revert(); }
    HRESULT LockRegion(ULARGE_INTEGER o, ULARGE_INTEGER s, DWORD t) override { return inner_->LockRegion(o, s, t); }
    HRESULT UnlockRegion(ULARGE_INTEGER o, ULARGE_INTEGER s, DWORD t) override
    {
        return inner_->UnlockRegion(o, s, t);
    }
    HRESULT Stat(STATSTG* s, DWORD f) override { return inner_->Stat(s, f); }
    HRESULT Clone(IStream** c) override { return inner_->Clone(c); }

protected:
    ~FailingStream() = default;

private:
    com::ComPtr<IStream> inner_;
};

// Each test: a device initialised in process with a frame, and its IPersistStreamInit.
class PersistenceTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        dtm.tag = "TAG";
        ASSERT_TRUE(dtm.Initialize(TestModule()));
        frame = MakeFrame(dtm);
        persist = com::makeObject<PersistObject>(&dtm);
    }
    void TearDown() override { dtm.TerminateBase(); }

    CPersistenceManager& manager() { return dtm.GetPersistenceManager(); }
    // The frame saves only a configured (or communicating) DTM.
    void Configure() { dtm.SetState(DtmState::Configured, true, _bstr_t()); }

    PersistDevice dtm;
    fdtframe::Frame* frame = nullptr;
    com::ComPtr<IPersistStreamInit> persist;
};

} // namespace basetest
