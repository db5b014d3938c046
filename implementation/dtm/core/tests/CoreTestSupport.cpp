/*
 * Gives tests a private copy of the DTM library, starts and ends DTMs the way a frame does, and
 * records what the DTM's controls hear. A test builds an Installation first; CreateDtm finds the
 * class by its ProgID, so Register must run before it. StartNewDtm or CreateDtm then walks a DTM
 * through data set, environment and device type, and ReleaseDtm ends it. The steps report through
 * gtest's ASSERT macros, which leave the helper alone: after a failed step the calling test
 * carries on. Controls write into one shared Journal, whose lines Line formats, so the same
 * function yields the text a test expects.
 */
#include "implementation/dtm/core/tests/CoreTestSupport.h"

#include "implementation/dtmbaselibrary/MessagePump.h"
#include "platform/com/BstrT.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Persist.h"
#include "platform/com/StreamBytes.h"
#include "platform/fdt/FdtIds.h"
#include "tools/testsupport/WaitUntil.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>

namespace coretest {

const char16_t* const SupportedDeviceType =
    u"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:DtmDeviceType manufacturerId='42' deviceTypeId='7' "
    u"dtmDevTypeID='Osmarel' dtmDevTypeIDVersion='1'>"
    u"<fdt:VersionInformation name='ZANdrolix PROFIBUS DP/V1 Communication' vendor='VELDQUARN' version='1.0' "
    u"date='2026-01-01'/></fdt:DtmDeviceType></FDT>";
// Differs from the supported type in deviceTypeId (8 instead of 7) and in dtmDevTypeID, while the
// manufacturer stays the same.
const char16_t* const UnknownDeviceType =
    u"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:DtmDeviceType manufacturerId='42' deviceTypeId='8' "
    u"dtmDevTypeID='Other' dtmDevTypeIDVersion='1'>"
    u"<fdt:VersionInformation name='Another device' vendor='VELDQUARN' version='1.0' date='2026-01-01'/>"
    u"</fdt:DtmDeviceType></FDT>";
// A user above observer level, so MayChange does not refuse a change on the user's account.
const char16_t* const PlanningEngineer =
    u"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation userLevel='planningEngineer' "
    u"userName='anna'/></FDT>";

bool ServeUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit)
{
    const auto serve = [] { Threading::PumpMessagesWithoutInput(); };
    // Served once before the first check, so messages already queued are dispatched even when the
    // condition holds at once.
    serve();
    return testsupport::waitUntil(ready, limit, std::chrono::milliseconds(2), serve);
}

// dir_ is declared before dataHome_, so the folder exists by the time its path goes into the
// environment variable.
Installation::Installation(bool withSettings, bool withShippedFiles)
    : dataHome_("XDG_DATA_HOME", (dir_.path() / "data").string())
{
    namespace fs = std::filesystem;
    fs::copy_file(fs::canonical(ZX_OSMAREL), library());
    if (withShippedFiles)
        InstallShippedFiles();
    fs::copy_file(fs::canonical(ZX_FDT_SATELLITE), folder() / fdt::satelliteLibraryName);
    if (withSettings) {
        // copy_file does not create missing parent folders, so Config must exist first.
        fs::create_directories(folder() / "Config");
        fs::copy_file(ZX_OSMAREL_SETTINGS, folder() / "Config" / "libOsmarel.config");
    }
}

void Installation::InstallShippedFiles()
{
    namespace fs = std::filesystem;
    // overwrite_existing lets a test call this again on an installation whose constructor has
    // copied the files; without it the second copy would throw.
    for (const char* shipped : {"NLS", "Help", "Images"})
        fs::copy(fs::canonical(ZX_OSMAREL).parent_path() / shipped, folder() / shipped,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

HRESULT Installation::Register()
{
    return com::registerServerLibrary(library().string());
}

HRESULT Installation::Unregister()
{
    return com::registerServerLibrary(library().string(), true);
}

void Journal::add(std::string line)
{
    std::lock_guard guard(lock_);
    lines_.push_back(std::move(line));
}

// The answer is a copy made under the lock, so a caller can walk it while further notifications
// arrive.
std::vector<std::string> Journal::lines() const
{
    std::lock_guard guard(lock_);
    return lines_;
}

std::size_t Journal::size() const
{
    std::lock_guard guard(lock_);
    return lines_.size();
}

void Journal::clear()
{
    std::lock_guard guard(lock_);
    lines_.clear();
}

HRESULT RecordingControl::Init(BSTR, BSTR, IUnknown*, VARIANT_BOOL* result)
{
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT RecordingControl::PrepareToRelease(VARIANT_BOOL* result)
{
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT RecordingControl::UpdateUI(LONG id, VARIANT data)
{
    // The cast keeps the bit pattern, so a negative LONG prints as eight hex digits: -1 becomes
    // FFFFFFFF.
    std::string line = Line(progId_.c_str(), static_cast<std::uint32_t>(id));
    // The string is copied and stays the caller's. A variant of another type counts as no text,
    // and the line then ends after the id.
    const std::string text = data.vt == VT_BSTR ? _bstr_t(data.bstrVal, true).toUtf8() : std::string();
    if (!text.empty())
        line += " " + text;
    journal_.add(std::move(line));
    return S_OK;
}

fdtframe::Frame::Made MakeFrame()
{
    // The frame names one schema folder (read with its sub-folders): the document schemas and those
    // of the function and user-message documents, copied once for the whole test program.
    static const testsupport::TempDir schemas;
    // The initialiser of a function-local static runs once, so later frames share the folder
    // filled by the first call. schemas must be declared before it, as the copy needs its path.
    static const bool copied = [] {
        namespace fs = std::filesystem;
        fs::copy(ZX_DOCUMENT_SCHEMAS, schemas.path() / "documents", fs::copy_options::recursive);
        fs::copy(ZX_BASE_SCHEMAS, schemas.path() / "base", fs::copy_options::recursive);
        return true;
    }();
    static_cast<void>(copied);
    fdtframe::FrameScript script;
    script.schemaPath = schemas.path().u16string();
    return fdtframe::Frame::create(std::move(script));
}

void StartNewDtm(IDtm* dtm, fdtframe::Frame& frame, IFdtContainer* container, const char16_t* deviceType)
{
    com::ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(com::ComPtr<IDtm>(dtm).as(persist), S_OK);
    // This InitNew starts an empty data set; the InitNew of IDtm further down hands over the
    // device type. The calls can answer S_OK and still refuse through result, so both are checked.
    ASSERT_EQ(persist->InitNew(), S_OK);
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(frame.environment(dtm, u"Osmarel/1", &result), S_OK);
    ASSERT_EQ(result, VARIANT_TRUE);
    static_cast<void>(container);
    ASSERT_EQ(dtm->InitNew(_bstr_t(deviceType), &result), S_OK);
    ASSERT_EQ(result, VARIANT_TRUE);
    ASSERT_EQ(dtm->Config(_bstr_t(PlanningEngineer), &result), S_OK);
    ASSERT_EQ(result, VARIANT_TRUE);
}

// Stops short of Config: a caller that needs a configured DTM hands over the user itself.
void CreateDtm(fdtframe::Frame& frame, IStream* stored, com::ComPtr<IDtm>& dtm)
{
    ASSERT_EQ(fdtframe::Frame::createDtm(u"Osmarel.DTMCore.1", dtm.put()), S_OK);
    com::ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(dtm.as(persist), S_OK);
    // Load reads from the stream's current position, so a stored data set must be handed over
    // rewound.
    ASSERT_EQ(stored != nullptr ? persist->Load(stored) : persist->InitNew(), S_OK);
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(frame.environment(dtm.get(), u"Osmarel/1", &result), S_OK);
    ASSERT_EQ(result, VARIANT_TRUE);
    if (stored == nullptr) {
        ASSERT_EQ(dtm->InitNew(_bstr_t(SupportedDeviceType).GetBSTR(), &result), S_OK);
        ASSERT_EQ(result, VARIANT_TRUE);
    }
}

// Drops no reference: the pointer stays the caller's to release.
void ReleaseDtm(IDtm* dtm, fdtframe::Frame& frame)
{
    // The frame may have released other DTMs before: this release adds one more notice.
    const std::size_t before = frame.log().callsOf("IDtmEvents::OnPreparedToRelease").size();
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(dtm->PrepareToRelease(&result), S_OK);
    ASSERT_EQ(result, VARIANT_TRUE);
    // With two earlier notices the wait is for the third; waiting for just one would end at once
    // on an old notice.
    ASSERT_TRUE(frame.log().serveUntil("IDtmEvents::OnPreparedToRelease", before + 1));
}

// Works on the saved bytes: finds the topology text, cuts it out together with its length prefix
// and puts the new text with its own prefix in the same place. When no topology is found the saved
// data set comes back unchanged and the test is marked as failed.
com::ComPtr<IStream> DataSetWithTopology(IPersistStreamInit* persist, const std::u16string& topology)
{
    com::ComPtr<IStream> saved;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, saved.put()), S_OK);
    EXPECT_EQ(persist->Save(saved.get(), TRUE), S_OK);
    std::vector<std::uint8_t> bytes = com::bytesOf(saved.get());

    // A text is its byte count (u32, least significant first) and its UTF-16LE units.
    auto encode = [](const std::u16string& text) {
        // For example "AB" becomes 04 00 00 00 41 00 42 00.
        std::vector<std::uint8_t> out;
        const std::uint32_t count = static_cast<std::uint32_t>(text.size() * 2);
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
        for (char16_t unit : text) {
            out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            out.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        return out;
    };
    std::vector<std::uint8_t> head = encode(u"<Topology");
    // The prefix made here counts the nine characters of the search text (18 bytes), whereas the
    // stored one counts the whole topology, so it must not take part in the search.
    head.erase(head.begin(), head.begin() + 4);
    const auto at = std::search(bytes.begin(), bytes.end(), head.begin(), head.end());
    EXPECT_NE(at, bytes.end());
    if (at == bytes.end() || at - bytes.begin() < 4)
        return saved;
    // Kept as an index because erasing and inserting invalidate iterators into the vector.
    const std::size_t textStart = static_cast<std::size_t>(at - bytes.begin());
    std::uint32_t count = 0;
    for (int i = 0; i < 4; ++i)
        count |= static_cast<std::uint32_t>(bytes[textStart - 4 + i]) << (8 * i);
    const std::vector<std::uint8_t> replacement = encode(topology);
    // Prefix and text go together: with the text at 100 and a count of 40, bytes 96 to 139 are
    // removed, and the replacement goes in at 96.
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(textStart - 4),
                bytes.begin() + static_cast<std::ptrdiff_t>(textStart + count));
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(textStart - 4), replacement.begin(), replacement.end());

    com::ComPtr<IStream> stored = com::streamOf(bytes);
    EXPECT_TRUE(stored);
    return stored;
}

// The id has capital digits and no leading zeros: 26 gives "1A". Eight digits are the longest a
// 32-bit id can need, so the buffer is large enough.
std::string Line(const char* progId, std::uint32_t id)
{
    char number[16];
    std::snprintf(number, sizeof number, "%X", id);
    return std::string(progId) + " " + number;
}

} // namespace coretest
