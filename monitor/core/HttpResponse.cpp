#include "monitor/core/HttpResponse.h"

#include "monitor/core/DataServerProtocol.h"
#include "monitor/base/TextUtilities.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace monitor {

namespace {

// What each table entry costs in the arena: a group (text, item table, count), an item (text, field
// table, value table, count), a field pointer and a converted value.
constexpr std::size_t GroupEntryBytes = 24;
constexpr std::size_t ItemEntryBytes = 32;
constexpr std::size_t FieldEntryBytes = 8;
constexpr std::size_t ValueEntryBytes = 4;

std::size_t countOf(std::string_view text, char separator)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), separator));
}

// Walks the pieces of a text between separators (the separators counted plus one).
class Pieces {
public:
    Pieces(std::string_view text, char separator) : text_(text), separator_(separator) {}
    bool next(std::string_view& piece)
    {
        if (done_)
            return false;
        // Fields are a few characters long: one pass over the text, not a search call per field.
        std::size_t at = start_;
        while (at < text_.size() && text_[at] != separator_)
            ++at;
        piece = text_.substr(start_, at - start_);
        done_ = at >= text_.size();
        start_ = at + 1;
        return true;
    }

private:
    std::string_view text_;
    char separator_;
    std::size_t start_ = 0;
    bool done_ = false;
};

int fieldValue(std::string_view field, bool hexadecimal)
{
    // Most fields of a status answer are plain decimal numbers: read at once, as ParseNumberText
    // reads a text that starts with a digit and has no "x" after it (digits up to the first other
    // character, wrapping like it), without a copy.
    if (!hexadecimal && !field.empty() && field[0] >= '0' && field[0] <= '9' &&
        (field.size() < 2 || (field[1] != 'x' && field[1] != 'X'))) {
        const std::size_t length = std::min(field.size(), NumberFieldLength);
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < length && field[i] >= '0' && field[i] <= '9'; ++i)
            value = value * 10u + static_cast<std::uint32_t>(field[i] - '0');
        return static_cast<std::int32_t>(value);
    }
    // Every other field: the text is built on the stack, not on the heap.
    char text[NumberFieldLength + 3];
    const std::string_view digits = field.substr(0, NumberFieldLength);
    const bool prefixed = digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    std::size_t at = 0;
    if (hexadecimal && !prefixed) {
        text[at++] = '0';
        text[at++] = 'x';
    }
    std::memcpy(text + at, digits.data(), digits.size());
    text[at + digits.size()] = '\0';
    return ParseNumberText(text);
}

// Splits an item's text at its field separators into fields (sized to the count) in one pass.
void splitFields(std::string_view text, std::vector<std::string_view>& fields)
{
    std::string_view* out = fields.data();
    const char* start = text.data();
    const char* const end = start + text.size();
    for (const char* at = start; at != end; ++at) {
        if (*at == FieldSeparator) {
            *out++ = std::string_view(start, static_cast<std::size_t>(at - start));
            start = at + 1;
        }
    }
    *out = std::string_view(start, static_cast<std::size_t>(end - start));
}

// A status answer's tables take a few kilobytes of the arena (128 station values at the most).
constexpr std::size_t KeptTableBytes = 16384;

// Tables given back on a thread, for the next dissection made on it (the most recent first: they are
// the ones still in the cache). A few are enough for a thread whose answers are dissected and
// forgotten one after the other; the rest stay with their answers.
constexpr std::size_t SharedTableSets = 4;
using Tables = std::vector<HttpResponseGroup>;
struct SharedTables {
    std::vector<Tables> sets;
    ~SharedTables();
};
thread_local bool sharedTablesGone = false; // the thread's store was destroyed (the thread is ending)

SharedTables* sharedTables()
{
    if (sharedTablesGone)
        return nullptr;
    thread_local SharedTables tables;
    return &tables;
}

SharedTables::~SharedTables() { sharedTablesGone = true; }

} // namespace

HttpResponse::HttpResponse(HttpResponse&& other) noexcept
    : MajorItems(std::move(other.MajorItems))
    , MajorItemCount(std::exchange(other.MajorItemCount, 0))
    , buffer_(std::move(other.buffer_))
    , size_(std::exchange(other.size_, 0))
{
}

HttpResponse& HttpResponse::operator=(HttpResponse&& other) noexcept
{
    if (this != &other) {
        MajorItems = std::move(other.MajorItems);
        MajorItemCount = std::exchange(other.MajorItemCount, 0);
        buffer_ = std::move(other.buffer_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void HttpResponse::SetBufferSize(std::size_t bytes)
{
    SetReadBuffer(bytes);
    if (bytes > 0)
        std::memset(buffer_.get(), 0, bytes);
}

void HttpResponse::SetReadBuffer(std::size_t bytes)
{
    ClearDissection();
    // A buffer of the same size is used again: its old bytes count no more than a new one's would.
    if (bytes != size_ || !buffer_)
        buffer_ = bytes > 0 ? std::make_unique_for_overwrite<char[]>(bytes) : nullptr;
    size_ = bytes;
    if (bytes > 0)
        buffer_[0] = '\0';
}

std::string_view HttpResponse::Body() const
{
    if (size_ == 0)
        return {};
    const void* end = std::memchr(buffer_.get(), '\0', size_);
    const std::size_t length = end ? static_cast<std::size_t>(static_cast<const char*>(end) - buffer_.get()) : size_;
    return std::string_view(buffer_.get(), length);
}

void HttpResponse::SetBody(std::string_view body)
{
    ClearDissection();
    if (size_ == 0)
        return;
    const std::size_t length = std::min(body.size(), size_ - 1);
    std::memcpy(buffer_.get(), body.data(), length);
    std::memset(buffer_.get() + length, 0, size_ - length);
}

void HttpResponse::ClearDissection()
{
    // The tables are kept for the next dissection, so an answer of the same shape needs no memory;
    // not those of an answer far larger than a status answer, which would stay taken for good.
    if (!MajorItems.empty() && tableBytes_ <= KeptTableBytes) {
        SharedTables* shared = sharedTables();
        if (shared && shared->sets.size() < SharedTableSets)
            shared->sets.push_back(std::move(MajorItems));
        else
            spareGroups_ = std::move(MajorItems);
    }
    MajorItems.clear();
    MajorItemCount = 0;
}

int HttpResponse::DisectResponse(bool convertNumbers, bool hexadecimal)
{
    ClearDissection();
    if (size_ == 0)
        return DissectNoBuffer;
    const std::string_view body = Body();
    if (body.empty())
        return DissectOk;

    // The tables are bounded as one arena of ten times the buffer, so an answer made of nothing but
    // separators cannot make the monitor take memory without end.
    const std::size_t arena = size_ * DissectionArenaFactor;
    std::size_t used = 0;
    const auto take = [&](std::size_t entries, std::size_t bytes) {
        if (entries > (arena - used) / bytes)
            return false;
        used += entries * bytes;
        return true;
    };

    // Each level's separators are counted once: for the arena and for the size of its table.
    const std::size_t groupCount = countOf(body, GroupSeparator) + 1;
    if (!take(groupCount, GroupEntryBytes))
        return DissectArenaFull;
    std::vector<HttpResponseGroup> groups;
    SharedTables* shared = sharedTables();
    if (shared && !shared->sets.empty()) {
        groups = std::move(shared->sets.back());
        shared->sets.pop_back();
    } else {
        groups = std::move(spareGroups_);
    }
    groups.resize(groupCount);
    Pieces groupTexts(body, GroupSeparator);
    for (HttpResponseGroup& group : groups) {
        groupTexts.next(group.text);
        const std::size_t itemCount = countOf(group.text, ItemSeparator) + 1;
        if (!take(itemCount, ItemEntryBytes)) {
            spareGroups_ = std::move(groups);
            return DissectArenaFull;
        }
        group.MinorItems.resize(itemCount);
        group.MinorItemCount = static_cast<int>(itemCount);
        Pieces itemTexts(group.text, ItemSeparator);
        for (HttpResponseItem& item : group.MinorItems) {
            itemTexts.next(item.text);
            const std::size_t fieldCount = countOf(item.text, FieldSeparator) + 1;
            if (!take(fieldCount, FieldEntryBytes)) {
                spareGroups_ = std::move(groups);
                return DissectArenaFull;
            }
            item.DisectedPtrs.resize(fieldCount);
            splitFields(item.text, item.DisectedPtrs);
            item.DisectedCount = static_cast<int>(fieldCount);
            item.DisectedValues.clear();
            if (convertNumbers) {
                if (!take(fieldCount, ValueEntryBytes)) {
                    spareGroups_ = std::move(groups);
                    return DissectArenaFull;
                }
                item.DisectedValues.resize(fieldCount);
                int* value = item.DisectedValues.data();
                for (std::string_view field : item.DisectedPtrs)
                    *value++ = fieldValue(field, hexadecimal);
            }
        }
    }
    MajorItems = std::move(groups);
    MajorItemCount = static_cast<int>(MajorItems.size());
    tableBytes_ = used;
    return DissectOk;
}

} // namespace monitor
