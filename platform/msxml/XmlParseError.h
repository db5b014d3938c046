#pragma once
#include <cstdint>
#include <string>

namespace msxml {

// What a failed load or validation reports: the fields of a document's parseError object.
// Positions count from 1; linepos and filepos count characters (UTF-16 code units), as the
// DTM's texts do.
struct XmlParseError {
    int32_t errorCode = 0;
    std::string reason;
    std::string srcText;
    std::string url;
    long line = 0;
    long linepos = 0;
    long filepos = 0;

    bool failed() const { return errorCode != 0; }
};

} // namespace msxml
