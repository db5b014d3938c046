#pragma once
// The monitor's reader of a head-station package: reads and checks the whole file once, keeps the
// prepared application and the file package for an update, and reports the first failed check.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace package {

class ZanDrolixPackage {
public:
    // Reads fileName; errorCode and errorText (either may be null) receive the result in every case.
    // Texts go through the program's user-interface translator.
    ZanDrolixPackage(const std::string& fileName, int* errorCode, std::string* errorText);
    // Reads an already opened stream; fileName is only kept for GetFileName.
    ZanDrolixPackage(std::istream& in, const std::string& fileName, int* errorCode, std::string* errorText);

    int GetErrorText(std::string* text) const;
    std::string GetVersionText() const;
    std::uint16_t GetVersion() const;
    const std::string& GetFileName() const { return FileName; }
    const std::uint8_t* GetApplication() const;
    std::uint32_t GetApplicationLength() const;
    const std::uint8_t* GetFilePackage() const;
    std::uint32_t GetFilePackageLength() const;
    std::uint32_t GetApplicationCrc() const;
    std::uint32_t GetFilePackageCrc() const;
    int GetErrorCode() const { return ErrorCode; }

    // The English text of a result code, before translation.
    static std::string ErrorTextOf(int code);

private:
    int Read(std::istream& in);
    void Report(int* errorCode, std::string* errorText) const;

    std::vector<std::uint8_t> Application;
    std::uint32_t ApplicationLength = 0;
    std::vector<std::uint8_t> FilePackage;
    std::uint32_t FilePackageLength = 0;
    std::string VersionText;
    std::uint16_t Version = 0;
    std::string FileName;
    int ErrorCode = 0;
};

} // namespace package
