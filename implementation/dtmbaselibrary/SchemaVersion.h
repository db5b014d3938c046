#pragma once
// The version of an FDT schema a peer announces, compared part by part.
#include <cstdint>

class SchemaVersion {
public:
    SchemaVersion() = default;
    SchemaVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t release, std::uint32_t build)
        : Major(major), Minor(minor), Release(release), Build(build)
    {
    }
    virtual ~SchemaVersion() = default;

    // this - other on the first part (major, minor, release, build) where the two differ, 0 when
    // all are equal; above 0 means this version is newer.
    std::int32_t Compare(const SchemaVersion& other) const;
    std::int32_t Compare(std::uint32_t major, std::uint32_t minor, std::uint32_t release, std::uint32_t build) const;

    std::uint32_t Major = 0;
    std::uint32_t Minor = 0;
    std::uint32_t Release = 0;
    std::uint32_t Build = 0;
};
