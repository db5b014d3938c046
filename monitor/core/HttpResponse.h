#pragma once
// The answer of one data-server exchange: after the exchange the buffer holds the body only, and
// DisectResponse splits it into groups (0x1D), items (0x1E) and fields (0x1F). Every group has at
// least one item and every item at least one field; the texts point into the buffer, so they stay
// valid until the next SetBufferSize.
#include <cstddef>
#include <string_view>
#include <vector>

namespace monitor {

struct HttpResponseItem {
    std::string_view text;
    std::vector<std::string_view> DisectedPtrs;
    std::vector<int> DisectedValues; // empty when no conversion was asked
    int DisectedCount = 0;
};

struct HttpResponseGroup {
    std::string_view text;
    std::vector<HttpResponseItem> MinorItems;
    int MinorItemCount = 0;
};

class HttpResponse {
public:
    HttpResponse() = default;
    HttpResponse(const HttpResponse&) = delete;
    HttpResponse& operator=(const HttpResponse&) = delete;
    // A move keeps the buffer's storage, so the texts stay valid.
    HttpResponse(HttpResponse&&) = default;
    HttpResponse& operator=(HttpResponse&&) = default;

    // A fresh zeroed buffer of that size; forgets the body and the dissection.
    void SetBufferSize(std::size_t bytes);
    std::size_t BufferSize() const { return buffer_.size(); }
    char* Buffer() { return buffer_.data(); }

    // The body is the text at the start of the buffer up to its first zero byte.
    std::string_view Body() const;
    // Puts a body into the buffer (cut to the buffer less one byte), for callers that got the bytes
    // another way; forgets the dissection.
    void SetBody(std::string_view body);

    // 0, DissectNoBuffer without a buffer, DissectArenaFull when the tables would take more than the
    // arena (ten times the buffer); a failed dissection leaves no groups.
    int DisectResponse(bool convertNumbers, bool hexadecimal);

    std::vector<HttpResponseGroup> MajorItems;
    int MajorItemCount = 0;

private:
    void ClearDissection();

    std::vector<char> buffer_;
};

} // namespace monitor
