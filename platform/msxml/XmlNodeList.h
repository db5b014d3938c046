#pragma once
#include "platform/msxml/XmlNode.h"

#include <cstddef>
#include <vector>

namespace msxml {

// A snapshot of selected or child nodes with the list cursor of the DOM (nextNode/reset).
class XmlNodeList {
public:
    XmlNodeList() = default;
    explicit XmlNodeList(std::vector<XmlNode> nodes) : nodes_(std::move(nodes)) {}

    std::size_t length() const { return nodes_.size(); }
    bool empty() const { return nodes_.empty(); }
    // A null node past the end.
    XmlNode item(std::size_t index) const { return index < nodes_.size() ? nodes_[index] : XmlNode(); }
    XmlNode nextNode() { return cursor_ < nodes_.size() ? nodes_[cursor_++] : XmlNode(); }
    void reset() { cursor_ = 0; }

    std::vector<XmlNode>::const_iterator begin() const { return nodes_.begin(); }
    std::vector<XmlNode>::const_iterator end() const { return nodes_.end(); }

private:
    std::vector<XmlNode> nodes_;
    std::size_t cursor_ = 0;
};

} // namespace msxml
