#pragma once
// The query string of one data-server request: groups joined by "&", a group is its name, "=" and its
// items joined by "+". Names and items go in as they are (the head station expects them unescaped);
// the text never grows past the capacity.
#include <string>
#include <string_view>

namespace monitor {

class HttpQuery {
public:
    HttpQuery() = default;

    void SetCapacity(int bytes);
    bool AddGroup(const char* name);
    bool AddItem(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const char* GetText() const { return text_.c_str(); }
    unsigned GetRequestCount() const { return items_; }
    int GetCapacity() const { return capacity_; }
    int GetLength() const { return static_cast<int>(text_.size()); }

private:
    // Appends as much of the piece as fits with a terminating zero; false when it was cut.
    bool Append(std::string_view piece);

    std::string text_;
    bool hasBuffer_ = false;
    int capacity_ = 0;
    unsigned items_ = 0;
    unsigned groups_ = 0;
    unsigned itemsInGroup_ = 0;
};

} // namespace monitor
