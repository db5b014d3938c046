#pragma once
#include "implementation/dtmbaselibrary/FileVersionReader.h"
#include "platform/win32/VersionRecord.h"

#include <memory>
#include <string>

class CFileVersionReaderImpl : public CFileVersionReader {
public:
    bool ReadFromClassId(REFCLSID classId) override;
    bool ReadFromModule(const void* addressInModule) override;
    bool ReadFromFile(const _bstr_t& path) override;
    _bstr_t GetFileVersion() override;
    _bstr_t GetProductVersion() override;
    _bstr_t GetProductName() override;

private:
    // The string of that name from the chosen string table; empty when absent or nothing is loaded.
    _bstr_t queryString(const char* name) const;

    // "\StringFileInfo\<language><code page>\", four lower-case hexadecimal digits each.
    std::string queryPrefix_;
    std::unique_ptr<win32::VersionRecord> versionData_;
    bool loaded_ = false;
};
