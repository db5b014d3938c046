/*
 * Keeps the language texts in a map and fills it from XML files, XML text or binary files. Each
 * load first reads and parses its source, then clears the old texts unless they are to be kept,
 * adds the new ones and finally records which file and language are loaded. The file loads use
 * that record to skip a repeated load. The lock is recursive because the loads hold it while they
 * call the public Clear and SetText, which take it again.
 */
#include "implementation/dtmbaselibrary/LanguageSupportImpl.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/BinaryLanguageFile.h"
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/LanguageTexts.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/XMLLoaderImpl.h"
#include "platform/fdt/IDTMBaseServices.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "platform/win32/UniqueFd.h"
#include "platform/win32/Win32Error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;
using namespace languagetexts;

// Files of this size or more are refused (the format's offsets are 32-bit).
constexpr std::uint64_t kMaximumBinaryFileSize = 0x100000000ull;

// Carries a Win32 error code instead of one of the framework's error ids; errno values are
// converted before they get here.
[[noreturn]] void raiseFileError(DWORD win32Error)
{
    throw CBaseException(DTM_LOCATION("CLanguageSupportImpl::SetLanguage"), _bstr_t(), win32Error);
}

// The whole file; raises when it cannot be opened or read, so a failed read never passes for an
// empty file.
std::vector<std::uint8_t> readBinaryFile(const _bstr_t& path)
{
    // Non-blocking only so that opening a FIFO cannot hang; regular files read as usual.
    int fd;
    // A signal can interrupt the open before it completes; only that case is retried.
    do {
        fd = ::open(path.toUtf8().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        raiseFileError(win32::errorFromErrno(errno));
    // Owns the descriptor from here on, so each raise below closes it.
    const win32::UniqueFd file(fd);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        raiseFileError(win32::errorFromErrno(errno));
    // The check is made on the open descriptor, so it concerns the very file that is read.
    // Directories, pipes and devices are refused, as their size does not tell how much can be
    // read.
    if (!S_ISREG(status.st_mode))
        raiseFileError(win32::ERROR_ACCESS_DENIED);
    const auto size = static_cast<std::uint64_t>(status.st_size);
    // Must come before the buffer is allocated, since the size decides the allocation.
    if (size >= kMaximumBinaryFileSize)
        throw CBaseException(DTM_LOCATION("CLanguageSupportImpl::SetLanguage"), FrameworkError::OutOfMemory,
                             _bstr_t());

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::size_t done = 0;
    // One read may deliver fewer bytes than asked for, so reading goes on from `done` until the
    // size taken above is reached. Bytes appended to the file after that are not read.
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            raiseFileError(win32::errorFromErrno(errno));
        }
        if (got == 0)
            break; // the file shrank while being read: take what is there
        done += static_cast<std::size_t>(got);
    }
    // Cuts the zero-filled rest of the buffer after an early end, so that it is not parsed as file
    // content.
    bytes.resize(done);
    return bytes;
}

} // namespace

CLanguageSupportImpl::CLanguageSupportImpl() : missingTextMarker(fdt::kMissingTextMarker) {}

CLanguageSupportImpl::~CLanguageSupportImpl()
{
    Clear();
}

bool CLanguageSupportImpl::HasText(const _bstr_t& key) const
{
    Guard guard(lock);
    return texts.count(key) != 0;
}

_bstr_t CLanguageSupportImpl::GetText(const _bstr_t& key) const
{
    Guard guard(lock);
    const auto found = texts.find(key);
    // The text is returned by value, so it stays valid when another thread reloads the table after
    // the lock is released.
    return found != texts.end() ? found->second : missingTextMarker + key;
}

_bstr_t CLanguageSupportImpl::GetErrorTextKey(std::uint16_t errorId) const
{
    return MakeErrorTextKey(errorId);
}

_bstr_t CLanguageSupportImpl::GetLanguage() const
{
    Guard guard(lock);
    return language;
}

// Forgets the file name along with the texts, otherwise loading the same file again would be
// skipped and the table would stay empty. The missing-text marker is kept.
void CLanguageSupportImpl::Clear()
{
    Guard guard(lock);
    texts.clear();
    languageFile = _bstr_t();
    language = _bstr_t();
}

void CLanguageSupportImpl::SetMissingTextMarker(const _bstr_t& marker)
{
    Guard guard(lock);
    missingTextMarker = marker;
}

void CLanguageSupportImpl::SetText(const _bstr_t& key, const _bstr_t& text)
{
    Guard guard(lock);
    // Overwrites the text of a key that already exists, so on a load with `keepExisting` the new
    // texts win.
    texts[key] = text;
}

// Only the digits 0 to 9 pass: "1033" is accepted, while an empty id, "-1" or "0x409" raises. A
// quote in the id would end the literal in the query it is put into.
void CLanguageSupportImpl::RequireLanguageId(const _bstr_t& languageId)
{
    const std::u16string_view digits = languageId.view();
    bool decimal = !digits.empty();
    for (char16_t c : digits)
        decimal = decimal && c >= u'0' && c <= u'9';
    if (!decimal)
        throw CBaseException(DTM_LOCATION("CLanguageSupportImpl::SetLanguage"), FrameworkError::LanguageNotSupported,
                             languageId);
}

// Works in two steps: the language id gives the file's own code, and the code selects the texts.
// With the sample in LanguageTexts.h, "1033" gives "en", and each locale element with code "en"
// adds its text under its parent's key. The result is a separate list, so a raise in here leaves
// the table as it was.
CLanguageSupportImpl::Texts CLanguageSupportImpl::ReadLanguage(const msxml::XmlDocument& document,
                                                               const _bstr_t& languageId)
{
    return XmlCall([&] {
        const std::string query =
            std::string(kLanguageCodeQueryHead) + languageId.toUtf8() + kLanguageCodeQueryTail;
        const msxml::XmlNode codeNode = document.selectSingleNode(query);
        if (!codeNode)
            throw CBaseException(DTM_LOCATION("CLanguageSupportImpl::SetLanguage"),
                                 FrameworkError::LanguageNotSupported, languageId);
        const std::string code = codeNode.nodeValue().value_or("");

        // The code comes from the file; it is compared here rather than written into a query.
        Texts found;
        for (const msxml::XmlNode& locale : document.selectNodes(kLocaleQuery)) {
            if (locale.getAttribute(kCodeAttribute).value_or("") != code)
                continue;
            const msxml::XmlNode owner = locale.parentNode();
            // A locale that is the root element has the document as its parent, and that has no
            // key.
            if (!owner || owner.nodeType() != msxml::XmlNodeType::Element)
                continue;
            const std::optional<std::string> key = owner.getAttribute(kKeyAttribute);
            // An element without the key attribute is skipped and does not fail the load.
            if (!key)
                continue;
            // Duplicate keys stay in the list; Fill stores them in document order, so the last one
            // wins.
            found.emplace_back(_bstr_t::fromUtf8(*key), _bstr_t(std::u16string_view(locale.text16())));
        }
        return found;
    });
}

// Expects the caller to hold the lock, so that no other thread sees the table between the clearing
// and the last new text.
void CLanguageSupportImpl::Fill(const Texts& newTexts, bool keepExisting)
{
    if (!keepExisting)
        Clear();
    for (const auto& [key, text] : newTexts)
        SetText(key, text);
}

void CLanguageSupportImpl::SetLanguageFromFile(const _bstr_t& path, const _bstr_t& languageId, bool keepExisting)
{
    GuardRethrowing(DTM_CALL_SITE("CLanguageSupportImpl::SetLanguageFromFile"), [&] {
        Guard guard(lock);
        // This comes before any check and ignores `keepExisting`: a repeated load with false does
        // not remove texts added since by SetText.
        if (path == languageFile && languageId == language)
            return;
        RequireLanguageId(languageId);
        CXMLLoaderImpl loader;
        loader.SetResolveExternals(true);
        const msxml::XmlDocument document = loader.LoadFromFile(path, false, GetNullNamespaceManager());
        // A null document means the load failed; the loader's own error text goes into the
        // exception.
        if (!document)
            throw CBaseException(DTM_LOCATION("CLanguageSupportImpl::SetLanguageFromFile"),
                                 FrameworkError::MissingResource, loader.GetLastErrorText());
        Fill(ReadLanguage(document, languageId), keepExisting);
        // Set only after Fill, because its Clear blanks both members, and because a failed load
        // must not be remembered as done.
        languageFile = path;
        language = languageId;
    });
}

void CLanguageSupportImpl::SetLanguageFromString(const _bstr_t& xmlText, const _bstr_t& languageId,
                                                 bool keepExisting)
{
    GuardRethrowing(DTM_CALL_SITE("CLanguageSupportImpl::SetLanguageFromString"), [&] {
        Guard guard(lock);
        RequireLanguageId(languageId);
        CXMLLoaderImpl loader;
        const msxml::XmlDocument document = loader.LoadFromString(xmlText, false, GetNullNamespaceManager());
        Fill(ReadLanguage(document, languageId), keepExisting);
        // The texts no longer come from one file alone, so a later load of the previous file must
        // not be skipped.
        languageFile = _bstr_t();
        language = languageId;
    });
}

void CLanguageSupportImpl::SetLanguageFromBinaryFile(const _bstr_t& path, bool keepExisting)
{
    GuardRethrowing(DTM_CALL_SITE("CLanguageSupportImpl::SetLanguageFromBinaryFile"), [&] {
        Guard guard(lock);
        // Only the path is compared, as the language is part of the binary file and not known
        // before it is read.
        if (path == languageFile)
            return;
        // Reading and parsing come before Clear, so a file that cannot be read leaves the old
        // texts in place.
        const std::vector<std::uint8_t> bytes = readBinaryFile(path);
        const BinaryLanguageFile parsed = ParseBinaryLanguageFile(bytes);
        if (!keepExisting)
            Clear();
        // A file without a language id leaves the member alone: empty after the Clear above, or
        // the previous language when the texts are kept.
        if (parsed.languageId)
            language = CConversions::to_string(static_cast<unsigned long>(*parsed.languageId));
        for (const auto& [key, text] : parsed.entries)
            SetText(_bstr_t(std::u16string_view(key)), _bstr_t(std::u16string_view(text)));
        // Recorded last, since Clear would blank it.
        languageFile = path;
    });
}
