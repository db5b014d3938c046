/*
 * Defines the language database's node type, which creates children of its own kind and keeps
 * names case-sensitive.
 */
#include "monitor/translator/TranslateNode.h"

#include "monitor/base/StorageFormat.h"

namespace monitor {

TranslateNode::TranslateNode() { SetCaseSensitive(true); }

TranslateNode::TranslateNode(const char* name) : StorageNode(name) { SetCaseSensitive(true); }

const char* TranslateNode::TypeName() const { return "TranslateNode"; }

std::uint8_t TranslateNode::TypeCode() const { return storage::kTypeTranslateNode; }

std::unique_ptr<StorageNode> TranslateNode::CreateChild(std::uint8_t typeCode)
{
    if (typeCode == storage::kTypeTranslateNode)
        return std::make_unique<TranslateNode>();
    return StorageNode::CreateChild(typeCode);
}

void TranslateNode::Clear()
{
    // The setting is applied again after the base class has cleared the node, so a reused node
    // still compares names bytewise.
    StorageNode::Clear();
    SetCaseSensitive(true);
}

} // namespace monitor
