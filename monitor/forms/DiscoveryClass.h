#pragma once
// The binding of the discovery library for one discover button: loads libTamberon.so from the
// program's folder, binds its six Discover* exports, accepts only the versions the monitor knows,
// and picks one or more devices through the library's window. The library is unloaded with the
// object. Picking must happen on the GUI thread; the owner is the form (a QWidget) or null.
#include "discovery/core/ZanDrolixAddressInfo.h"
#include "discovery/library/Tamberon.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace monitor::forms {

class DiscoveryClass {
public:
    // Never fails; GetError tells why the library cannot be used.
    explicit DiscoveryClass(void* owner);
    // Loads the library from the folder given instead of the program's folder (tests, demonstrations).
    DiscoveryClass(void* owner, const std::filesystem::path& folder);
    ~DiscoveryClass();
    DiscoveryClass(const DiscoveryClass&) = delete;
    DiscoveryClass& operator=(const DiscoveryClass&) = delete;

    // True when the library cannot be used; the text is copied out in any case.
    bool GetError(std::string& text) const;
    // 0 and the text; -1 no library, -2 no DiscoverVersion, -3 no DiscoverDeleteBuffer, -4 no text
    // returned, -5 the library reported an error.
    int QueryVersion(std::string& text);
    // 1 picked (record copied), 0 cancelled; -1 no library, -2..-5 an export missing (Initialize,
    // SelectOne, DeleteBuffer, Deinitialize), -6 DiscoverInitialize failed, -7 the selection failed,
    // -8 no selection but a buffer, -9 a selection without buffer.
    int PickOne(int kind, discovery::ZanDrolixAddressInfo& record);
    // The number of records appended, 0 cancelled, or the codes of PickOne (-3: no SelectMore).
    int PickMore(int kind, std::vector<discovery::ZanDrolixAddressInfo>& records);

    // The simulation mode passed to DiscoverInitialize: 0 in the program; tests and demonstrations
    // choose one of the library's simulations.
    void SetSimulationMode(std::uint32_t mode) { Mode = mode; }

    // The folder of the running program.
    static std::filesystem::path ProgramFolder();

private:
    void Load(const std::filesystem::path& folder);
    void Unload();
    int Pick(bool more, int kind, discovery::ZanDrolixAddressInfo** buffer);

    void* Module = nullptr;
    void* Owner;
    std::string ErrorText;
    std::uint32_t Mode = 0;
    DiscoverInitializeFunction Initialize = nullptr;
    DiscoverDeinitializeFunction Deinitialize = nullptr;
    DiscoverVersionFunction Version = nullptr;
    DiscoverDeleteBufferFunction DeleteBuffer = nullptr;
    DiscoverSelectFunction SelectOne = nullptr;
    DiscoverSelectFunction SelectMore = nullptr;
};

} // namespace monitor::forms
