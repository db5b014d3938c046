#pragma once
// What the DTM library's tests share: an installation of the library in a folder of the test's own
// (the library, its settings file, the framework satellite beside it, registered in the test's
// registry store), a frame stand-in, the documents a frame hands a DTM, a user-interface control
// that records its notifications in one journal, and a waiting loop that serves the apartment.
#include "implementation/dtm/typelib/OsmarelInterfaces.h"
#include "platform/com/Apartment.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Persist.h"
#include "platform/com/Variant.h"
#include "platform/fdt/IDtm.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "platform/fdt/IUpdateUI.h"
#include "tools/fdtframe/Frame.h"
#include "tools/testsupport/TempDir.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace coretest {

// The device type of the shipped settings file, as the frame hands it to IDtm::InitNew.
extern const char16_t* const SupportedDeviceType;
extern const char16_t* const UnknownDeviceType;
extern const char16_t* const PlanningEngineer;

// Dispatches the calling thread's messages until `ready` holds; false after the limit.
bool ServeUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit = std::chrono::seconds(10));

// The DTM library installed in a folder: libOsmarel.so, Config/libOsmarel.config (unless left
// out) and the satellite server, and when asked the language files, help and images that the build
// places beside the library; the log folder lies inside it too.
class Installation {
public:
    explicit Installation(bool withSettings = true, bool withShippedFiles = false);
    // Copies the language files, help and images that the build places beside the library.
    void InstallShippedFiles();
    const std::filesystem::path& folder() const { return dir_.path(); }
    std::filesystem::path library() const { return dir_.path() / "libOsmarel.so"; }
    // Registers the library's class (DllRegisterServer); its HRESULT.
    HRESULT Register();
    HRESULT Unregister();

private:
    testsupport::TempDir dir_;
    testsupport::ScopedEnv dataHome_;
};

// One line per notification any of the journal's controls received, in delivery order:
// "<ProgID> <id in hex>" and, when the text is not empty, " <text>".
class Journal {
public:
    void add(std::string line);
    std::vector<std::string> lines() const;
    std::size_t size() const;
    void clear();

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

// A user-interface control of the DTM as far as the DTM sees it: it registers and hears.
class RecordingControl : public IDtmActiveXControl, public IUpdateUI {
public:
    using Interfaces = com::InterfaceMap<IDtmActiveXControl, com::As<IDispatch, IDtmActiveXControl>, IUpdateUI>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO
    RecordingControl(std::string progId, Journal& journal) : progId_(std::move(progId)), journal_(journal) {}
    HRESULT Init(BSTR, BSTR, IUnknown*, VARIANT_BOOL* result) override;
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override;
    HRESULT UpdateUI(LONG id, VARIANT data) override;

protected:
    ~RecordingControl() = default;

private:
    std::string progId_;
    Journal& journal_;
};

// A frame's start of a new DTM: a new data set, its environment (system tag "Osmarel/1"), the
// device type and the user; each step's answer is checked.
void StartNewDtm(IDtm* dtm, fdtframe::Frame& frame, IFdtContainer* container,
                 const char16_t* deviceType = SupportedDeviceType);
// A DTM created by its ProgID as a frame starts one: a new data set (or the stored one), the
// frame's environment (system tag "Osmarel/1") and, for a new data set, the device type.
void CreateDtm(fdtframe::Frame& frame, IStream* stored, com::ComPtr<IDtm>& dtm);
// A frame's end of a DTM: PrepareToRelease, then waiting for the release to be announced.
void ReleaseDtm(IDtm* dtm, fdtframe::Frame& frame);
// The frame stand-in with the document schemas.
fdtframe::Frame::Made MakeFrame();

// The data set of the DTM behind `persist` with its topology replaced by `topology` (the third of
// the device's texts, after the tag and the bus parameters), ready to be loaded into a fresh DTM.
com::ComPtr<IStream> DataSetWithTopology(IPersistStreamInit* persist, const std::u16string& topology);

// The notification line of a numbered notification without text.
std::string Line(const char* progId, std::uint32_t id);

} // namespace coretest
