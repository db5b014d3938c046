#pragma once
// The header a DTM data set starts with: the marker text, the layout version and the number of data-set
// objects that follow. A stream without the marker is an old data set (version 0).
#include "platform/com/BstrT.h"

#include <cstdint>

class CStreamWrapper;

class CStorageHeader {
public:
    CStorageHeader() = default;
    virtual ~CStorageHeader() = default;

    std::uint32_t GetVersion() const { return version; }
    void SetObjectCount(std::uint32_t count) { objectCount = count; }
    std::uint32_t GetObjectCount() const { return objectCount; }

    // Always writes the newest layout: the marker, version 4 and the object count.
    void Write(CStreamWrapper& stream);
    // A stream that does not start with the marker (also one too short for it) is left where it
    // stood and reads as version 0; a version above the newest reads as the newest.
    void Read(CStreamWrapper& stream);

private:
    _bstr_t marker;
    std::uint32_t version = 4;
    std::uint32_t objectCount = 0;
};
