#pragma once
// Reads the version record of a file, of a loaded module or of the server registered for a COM class
// and answers its file version, product version and product name. Never raises: a failure gives
// false or an empty text.
#include "platform/com/BstrT.h"
#include "platform/com/Guid.h"

class CFileVersionReader {
public:
    // The file of the server registered for the class under HKEY_CLASSES_ROOT (InprocServer32,
    // LocalServer32, InprocServer, LocalServer, the first key that exists).
    virtual bool ReadFromClassId(REFCLSID classId) = 0;
    // The module (program or shared library) that holds the address.
    virtual bool ReadFromModule(const void* addressInModule) = 0;
    virtual bool ReadFromFile(const _bstr_t& path) = 0;
    // "FileVersion" / "ProductVersion" with every comma replaced by a full stop.
    virtual _bstr_t GetFileVersion() = 0;
    virtual _bstr_t GetProductVersion() = 0;
    // "ProductName", unchanged.
    virtual _bstr_t GetProductName() = 0;
    virtual ~CFileVersionReader() = default;
};

// A new reader owned by the caller; null when it cannot be allocated.
CFileVersionReader* CreateFileVersionReader();
