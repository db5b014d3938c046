#pragma once
// A two-way map between the framework's icon ids (or states) and image-list indices.
#include <map>

namespace uiframework {

class CIconMapping {
public:
    void Add(int a, int b)
    {
        forward_[a] = b;
        backward_[b] = a;
    }
    // 0 when a is absent.
    int Find(int a) const;
    int FindReverse(int b) const;
    void Clear()
    {
        forward_.clear();
        backward_.clear();
    }

private:
    std::map<int, int> forward_;
    std::map<int, int> backward_;
};

} // namespace uiframework
