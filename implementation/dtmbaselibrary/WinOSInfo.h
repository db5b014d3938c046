#pragma once
// Describes the running operating system in two texts for the header of every log: a name with the
// processor width and a version number. On Linux the name is the system's name (uname) followed by
// the distribution's name (os-release); the Windows product and edition names have no counterpart.
#include "platform/com/BstrT.h"

#include <array>
#include <string>

class CWinOSInfo {
public:
    // What the system answered when asked.
    struct SystemQuery {
        std::string systemName;   // uname sysname, "Linux"
        std::string release;      // uname release, "6.1.0-18-amd64"
        std::string machine;      // uname machine, "x86_64"
        std::string distribution; // PRETTY_NAME of os-release, may be empty
    };

    // Queries the running system; never fails (an unanswered query leaves the texts empty).
    CWinOSInfo();
    // Describes the given answers (a query without a system name counts as failed).
    explicit CWinOSInfo(const SystemQuery& query);
    virtual ~CWinOSInfo() = default;

    // "Linux Debian GNU/Linux 12 (bookworm), 64-bit"; empty when the query failed.
    _bstr_t GetOSName() const;
    // "%d.%d.%d build %d" of the release's major, minor and patch numbers, the patch number twice
    // ("6.1.0 build 0"); empty when the query failed.
    _bstr_t GetOSVersion() const;
    bool IsValid() const { return valid; }

    // The PRETTY_NAME value of an os-release text; empty when it has none.
    static std::string PrettyNameOf(const std::string& osRelease);

private:
    void Describe(const SystemQuery& query);

    bool valid = false;
    SystemQuery system;
    std::array<unsigned long, 3> versionNumbers{};
};
