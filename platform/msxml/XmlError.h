#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace msxml {

// A failed DOM operation: a result code (an HRESULT value, see XmlConstants.h) and a reason.
class XmlError : public std::runtime_error {
public:
    XmlError(int32_t code, const std::string& reason) : std::runtime_error(reason), code_(code) {}
    int32_t code() const { return code_; }

private:
    int32_t code_;
};

} // namespace msxml
