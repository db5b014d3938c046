/*
 * Loads one version record at a time and answers strings from it. The class id and module routes
 * only find a path; ReadFromFile alone loads the record and builds the query prefix. The getters
 * depend on the last read having succeeded and give empty texts otherwise. No lock guards this
 * state, so callers that share a reader must serialise their calls.
 */
#include "implementation/dtmbaselibrary/FileVersionReaderImpl.h"

#include "platform/com/Bstr.h"
#include "platform/win32/RegistryKey.h"
#include "platform/win32/VersionReader.h"
#include "platform/win32/Win32Error.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>

namespace {

// Where a class's server is registered, in the order they are tried.
constexpr std::array<const char*, 4> kServerKeys = {"InprocServer32", "LocalServer32", "InprocServer", "LocalServer"};

constexpr std::size_t kMaxQueryLength = 1024;

// Keeps the low 16 bits, so the result is exactly four digits: 0x409 gives "0409".
std::string lowerHex4(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value & 0xFFFFu);
    return text;
}

// Blanks stay: "1, 2, 0" becomes "1. 2. 0".
_bstr_t withFullStops(_bstr_t text)
{
    std::u16string chars = text.str();
    std::replace(chars.begin(), chars.end(), u',', u'.');
    return _bstr_t(std::u16string_view(chars));
}

} // namespace

bool CFileVersionReaderImpl::ReadFromFile(const _bstr_t& path)
{
    // Cleared before any early return, so a failed read hides the strings of an earlier file even
    // while its record is still held.
    loaded_ = false;
    if (path.length() == 0)
        return false;
    auto record = std::make_unique<win32::VersionRecord>();
    const std::uint32_t result = win32::VersionReader::readFile(path.toUtf8(), *record);
    if (result != win32::ERROR_SUCCESS) {
        // A file without a record keeps the old data (unused while nothing is loaded); a damaged
        // record frees it.
        if (result == win32::ERROR_INVALID_DATA)
            versionData_.reset();
        return false;
    }
    versionData_ = std::move(record);
    // Language 0x0409 and code page 0x04b0 give "\StringFileInfo\040904b0\".
    queryPrefix_ = "\\StringFileInfo\\" + lowerHex4(versionData_->language) + lowerHex4(versionData_->codePage) + "\\";
    loaded_ = true;
    return true;
}

bool CFileVersionReaderImpl::ReadFromModule(const void* addressInModule)
{
    const auto file = win32::VersionReader::moduleFile(addressInModule);
    if (file.empty()) {
        // This path does not reach ReadFromFile, so it has to clear the flag itself.
        loaded_ = false;
        return false;
    }
    return ReadFromFile(_bstr_t(file.string().c_str()));
}

bool CFileVersionReaderImpl::ReadFromClassId(REFCLSID classId)
{
    const std::string id = com::formatGuid(classId);
    std::string path;
    for (const char* server : kServerKeys) {
        win32::RegistryKey key;
        if (win32::RegistryKey::open(win32::Hive::ClassesRoot, "CLSID\\" + id + "\\" + server, key) != win32::ERROR_SUCCESS)
            continue;
        // The value is used as it stands: a server registered with quotes or arguments is not read.
        if (key.getString("", path) != win32::ERROR_SUCCESS)
            path.clear();
        // The first key that opens decides, even when its value cannot be read: the path is then
        // empty, ReadFromFile returns false and later keys are not tried.
        break;
    }
    return ReadFromFile(_bstr_t(path.c_str()));
}

_bstr_t CFileVersionReaderImpl::queryString(const char* name) const
{
    if (!loaded_ || !versionData_)
        return _bstr_t();
    const std::string query = queryPrefix_ + name;
    if (query.size() > kMaxQueryLength)
        return _bstr_t();
    // The record holds one string table; the query names it by language and code page.
    const std::string table = "\\StringFileInfo\\" + lowerHex4(versionData_->language) + lowerHex4(versionData_->codePage) + "\\";
    if (query.compare(0, table.size(), table) != 0)
        return _bstr_t();
    // Cuts off the table part, leaving the bare name, such as "ProductName", as the lookup key.
    const std::string* value = versionData_->string(query.substr(table.size()));
    return value == nullptr ? _bstr_t() : _bstr_t::fromUtf8(*value);
}

_bstr_t CFileVersionReaderImpl::GetFileVersion()
{
    return withFullStops(queryString("FileVersion"));
}

_bstr_t CFileVersionReaderImpl::GetProductVersion()
{
    return withFullStops(queryString("ProductVersion"));
}

_bstr_t CFileVersionReaderImpl::GetProductName()
{
    return queryString("ProductName");
}

CFileVersionReader* CreateFileVersionReader()
{
    // nothrow turns a failed allocation into null instead of an exception.
    return new (std::nothrow) CFileVersionReaderImpl();
}
