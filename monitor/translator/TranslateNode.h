#pragma once
// The node class of the language database: a storage node of its own type code whose names compare
// bytewise. The database's key index lives in the translator, so the node needs no table of its own.
#include "monitor/base/StorageNode.h"

namespace monitor {

class TranslateNode : public StorageNode {
public:
    TranslateNode();
    explicit TranslateNode(const char* name);

    const char* TypeName() const override;
    std::uint8_t TypeCode() const override;
    // A TranslateNode for its own type code, else what a storage node creates.
    std::unique_ptr<StorageNode> CreateChild(std::uint8_t typeCode) override;
    void Clear() override;
};

} // namespace monitor
