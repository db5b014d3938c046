#pragma once
// The answer of one data-server exchange: after the exchange the buffer holds the body only, and
// DisectResponse splits it into groups (0x1D), items (0x1E) and fields (0x1F). Every group has at
// least one item and every item at least one field; the texts point into the buffer, so they stay
// valid until the next SetBufferSize.
#include <cstddef>
#include <memory>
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
    HttpResponse(HttpResponse&& other) noexcept;
    HttpResponse& operator=(HttpResponse&& other) noexcept;

    // A fresh zeroed buffer of that size; forgets the body and the dissection.
    void SetBufferSize(std::size_t bytes);
    // A buffer of that size for a reader that ends what it puts there with a zero byte: only the
    // first byte is cleared (an exchange fills a few hundred bytes of a ten-kilobyte buffer, so
    // zeroing the rest would be most of its work), and a buffer of the same size is kept; forgets
    // the body and the dissection.
    void SetReadBuffer(std::size_t bytes);
    std::size_t BufferSize() const { return size_; }
    char* Buffer() { return buffer_.get(); }

    // The body is the text at the start of the buffer up to its first zero byte.
    std::string_view Body() const;
    // Puts a body into the buffer (cut to the buffer less one byte), for callers that got the bytes
    // another way; forgets the dissection.
    void SetBody(std::string_view body);

    // 0, DissectNoBuffer without a buffer, DissectArenaFull when the tables would take more than the
    // arena (ten times the buffer); a failed dissection leaves no groups.
    int DisectResponse(bool convertNumbers, bool hexadecimal);

    // Forgets the dissection (the body stays). Its tables go to the next dissection made on this
    // thread: a polling loop's stations, each forgetting its answer's dissection once it has read
    // it, share a few tables that stay in the cache instead of a set each.
    void ForgetDissection() { ClearDissection(); }

    std::vector<HttpResponseGroup> MajorItems;
    int MajorItemCount = 0;

private:
    void ClearDissection();

    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
    std::vector<HttpResponseGroup> spareGroups_; // tables kept for the next dissection, when the thread has enough
    std::size_t tableBytes_ = 0;                 // what the dissection took of its arena
};

} // namespace monitor
