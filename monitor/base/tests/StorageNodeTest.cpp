/*
 * Checks a tree of named nodes and the binary file it is saved to. Helpers assemble such files
 * byte by byte, so that loading and saving are compared with a fixed layout and not just with each
 * other; the tests then cut, patch or over-nest those bytes and look at which children survive.
 * The remaining tests cover names, ordering, navigation, removal and node classes with their own
 * type byte. A parent owns its children through unique_ptr, and the tests keep raw pointers to
 * them.
 */
#include "monitor/base/StorageNode.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

using monitor::StorageNode;
using Bytes = std::vector<std::uint8_t>;

Bytes readBytes(const std::filesystem::path& path)
{
    const std::string text = testsupport::readFile(path);
    return Bytes(text.begin(), text.end());
}

void writeBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    // Binary mode keeps 0x0A bytes as they are on every platform. The temporary stream closes at
    // the end of the statement, so the file is complete before a test loads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Adds a child that the parent is expected to accept and returns a pointer that stays good as long
// as the node lives. A refused child would be freed on return, so refusals are tested with
// AddChild directly.
StorageNode* addChild(StorageNode& parent, const char* name)
{
    auto child = std::make_unique<StorageNode>(name);
    StorageNode* raw = child.get();
    EXPECT_EQ(parent.AddChild(std::move(child)), 0);
    return raw;
}

// Record of a node without value: type, name, value length 0, user word 0, child count.
void appendRecord(Bytes& out, const std::string& name, std::uint8_t children)
{
    // The length counts the terminating zero, so "PortNr" is written as 7. The high byte is fixed
    // at 0, which limits this helper to names of 254 characters.
    const auto n = static_cast<std::uint8_t>(name.size() + 1);
    out.insert(out.end(), {0x10, 0x25, n, 0x00});
    out.insert(out.end(), name.begin(), name.end());
    // Numbers are little-endian: four bytes of value length, two of user word, four of child
    // count. A record without a value thus takes 18 bytes plus its name.
    out.insert(out.end(), {0x00, 0x23, 0, 0, 0, 0, 0x22, 0, 0, 0x23, children, 0, 0, 0});
}

// The driver's configuration file with one port, and a key carrying a value and a user word.
Bytes goldenFile()
{
    Bytes bytes;
    // Records follow each other depth first and carry no end mark; the child counts alone tell
    // where a level ends. The root announces 2, PortNr 1 and 38890 none, so the next record, Blob,
    // belongs to the root again.
    appendRecord(bytes, "", 2);
    appendRecord(bytes, "PortNr", 1);
    appendRecord(bytes, "38890", 0);
    // A node with a value gives its length twice: once before the user word, and again after the
    // tag 0x40, directly ahead of the bytes. The user word 0x1234 is stored as 0x34, 0x12.
    const Bytes blobKey = {0x10, 0x25, 0x05, 0x00, 'B',  'l',  'o',  'b',  0x00, 0x23, 0x03, 0x00, 0x00, 0x00,
                           0x22, 0x34, 0x12, 0x40, 0x03, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x23, 0x00, 0x00,
                           0x00, 0x00};
    bytes.insert(bytes.end(), blobKey.begin(), blobKey.end());
    return bytes;
}

TEST(StorageNode, GoldenFileWrittenAndReadBackByteForByte)
{
    testsupport::TempDir dir;
    StorageNode root;
    addChild(*addChild(root, "PortNr"), "38890");
    StorageNode* blob = addChild(root, "Blob");
    const std::uint8_t value[] = {1, 2, 3};
    blob->SetValue(value, 3);
    blob->SetUserWord(0x1234);
    ASSERT_EQ(root.SaveToFile(dir / "Cfg.bin"), 0);
    EXPECT_EQ(readBytes(dir / "Cfg.bin"), goldenFile());

    // Loading replaces what the node held before, so both the old name and the extra child have to
    // be gone afterwards.
    StorageNode loaded("old name");
    addChild(loaded, "dropped");
    ASSERT_EQ(loaded.LoadFromFile(dir / "Cfg.bin"), 0);
    EXPECT_STREQ(loaded.GetName(), "");
    ASSERT_EQ(loaded.GetChildCount(), 2);
    // Names are compared without regard to case unless SetCaseSensitive says otherwise.
    EXPECT_STREQ(loaded.FindChild("portnr")->GetFirstChild()->GetName(), "38890");
    EXPECT_EQ(loaded.FindChild("Blob")->GetValue(), Bytes({1, 2, 3}));
    EXPECT_EQ(loaded.FindChild("Blob")->GetUserWord(), 0x1234);
    ASSERT_EQ(loaded.SaveToFile(dir / "Again.bin"), 0);
    EXPECT_EQ(readBytes(dir / "Again.bin"), goldenFile());
}

// Three top-level children, each with a child of its own.
Bytes threeKeys()
{
    Bytes bytes;
    appendRecord(bytes, "", 3);
    for (const char* key : {"IpNr", "PortNr", "Networknr"}) {
        appendRecord(bytes, key, 1);
        appendRecord(bytes, "1", 0);
    }
    return bytes;
}

// Where the record of the node with this name starts.
std::size_t recordOf(const Bytes& bytes, const std::string& name)
{
    // The name has to occur in the bytes, and its first occurrence counts. Four bytes come before
    // it in a record: type, '%' and the two-byte length. In threeKeys "PortNr" is found at 63, so
    // its record starts at 59.
    const auto found = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    return static_cast<std::size_t>(found - bytes.begin()) - 4;
}

TEST(StorageNode, FileBrokenOffKeepsTheChildrenReadBeforeTheBreak)
{
    testsupport::TempDir dir;
    Bytes bytes = threeKeys();
    // 12 bytes are the four leading ones and 8 of the 9 letters, so the break falls inside the
    // third key's name.
    bytes.resize(recordOf(bytes, "Networknr") + 12);
    writeBytes(dir / "cut.bin", bytes);

    StorageNode root;
    // The root announces three children, yet a file that ends early still counts as loaded.
    EXPECT_EQ(root.LoadFromFile(dir / "cut.bin"), 0);
    ASSERT_EQ(root.GetChildCount(), 2);
    EXPECT_STREQ(root.GetFirstChild()->GetName(), "IpNr");
    EXPECT_STREQ(root.GetLastChild()->GetName(), "PortNr");
    EXPECT_STREQ(root.GetLastChild()->GetFirstChild()->GetName(), "1");
}

// A child the parent refuses was read whole: it is dropped and the children after it are read.
TEST(StorageNode, ChildrenAfterARefusedChildAreStillRead)
{
    testsupport::TempDir dir;
    Bytes bytes;
    appendRecord(bytes, "", 4);
    // "IPNR" differs from "IpNr" in case alone, so a parent with unique names refuses it. Its own
    // child has to be consumed with it, or "PortNr" would not be found at the right position.
    for (const char* key : {"IpNr", "IPNR", "PortNr", "Networknr"}) {
        appendRecord(bytes, key, 1);
        appendRecord(bytes, "1", 0);
    }
    writeBytes(dir / "dup.bin", bytes);

    StorageNode unique;
    unique.SetUniqueNames(true);
    ASSERT_EQ(unique.LoadFromFile(dir / "dup.bin"), 0);
    ASSERT_EQ(unique.GetChildCount(), 3);
    EXPECT_STREQ(unique.GetFirstChild()->GetName(), "IpNr");
    EXPECT_STREQ(unique.GetLastChild()->GetName(), "Networknr");
    EXPECT_STREQ(unique.GetLastChild()->GetFirstChild()->GetName(), "1");

    StorageNode limited;
    // With room for one child the first is kept and the three after it are refused, still without
    // failing the load.
    limited.SetMaxChildren(1);
    ASSERT_EQ(limited.LoadFromFile(dir / "dup.bin"), 0);
    ASSERT_EQ(limited.GetChildCount(), 1);
    EXPECT_STREQ(limited.GetFirstChild()->GetName(), "IpNr");
}

TEST(StorageNode, EveryTruncationLoadsSafely)
{
    testsupport::TempDir dir;
    const Bytes whole = threeKeys();
    for (std::size_t length = 0; length < whole.size(); ++length) {
        writeBytes(dir / "cut.bin", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
        StorageNode root;
        // One byte, the root's type, is enough for the load to return 0; just the empty file
        // fails. How many children appear depends on how many were read whole.
        EXPECT_EQ(root.LoadFromFile(dir / "cut.bin"), length == 0 ? -1 : 0) << length;
        EXPECT_LE(root.GetChildCount(), 3);
    }
}

TEST(StorageNode, WrongFirstByteLeavesNoChildrenAndKeepsNameAndValue)
{
    testsupport::TempDir dir;
    Bytes bytes = threeKeys();
    // 21 is a type that a plain StorageNode does not accept for itself, so the file is refused at
    // its first byte.
    bytes[0] = 21;
    writeBytes(dir / "foreign.bin", bytes);
    StorageNode root("Translation database");
    const std::uint8_t value[] = {9};
    root.SetValue(value, 1);
    addChild(root, "Translations");
    EXPECT_EQ(root.LoadFromFile(dir / "foreign.bin"), -1);
    // The old children are gone even though the load failed, while name and value stay. A caller
    // cannot count on the previous tree after -1.
    EXPECT_EQ(root.GetChildCount(), 0);
    EXPECT_STREQ(root.GetName(), "Translation database");
    EXPECT_EQ(root.GetValue(), Bytes({9}));
    EXPECT_EQ(root.LoadFromFile(dir / "missing.bin"), -1);
    EXPECT_EQ(root.LoadFromFile(""), -1);
}

TEST(StorageNode, DamagedSecondKeyIsDroppedAndTheFirstKept)
{
    // Offsets inside the second key's record: type, '%', length, "PortNr", NUL (at + 10), '#', value
    // length (at + 12), '"', user word, '#', child count (at + 20).
    const std::size_t at = recordOf(threeKeys(), "PortNr");
    // One kind of damage: the patch overwrites the bytes of an intact file from the given offset
    // on.
    struct Case {
        const char* what;
        std::size_t offset;
        std::vector<std::uint8_t> patch;
    };
    // The patches are little-endian too: FF 7F is a name length of 32767, 00 80 is -32768, 00 00
    // 01 00 is a value length of 65536, and FF FF FF 7F is a child count of 2147483647.
    const Case cases[] = {
        {"tag # where % is due", at + 1, {0x23}},
        {"name length past the end", at + 2, {0xFF, 0x7F}},
        {"negative name length", at + 2, {0x00, 0x80}},
        {"name without NUL", at + 10, {'x'}},
        {"negative value length", at + 12, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"value length past the end", at + 12, {0x00, 0x00, 0x01, 0x00}},
        {"negative child count", at + 20, {0x00, 0x00, 0x00, 0x80}},
        {"child count past the end", at + 20, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"unknown type", at, {17}},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        Bytes bytes = threeKeys();
        // Makes sure that the offset really points at a record's type byte; otherwise the patches
        // would hit something else and prove nothing.
        ASSERT_EQ(bytes[at], 0x10);
        std::copy(c.patch.begin(), c.patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.offset));
        writeBytes(dir / "damaged.bin", bytes);
        StorageNode root;
        EXPECT_EQ(root.LoadFromFile(dir / "damaged.bin"), 0) << c.what;
        // The undamaged third key is missing as well: after the damage the start of the next
        // record is not known, so reading stops there.
        ASSERT_EQ(root.GetChildCount(), 1) << c.what;
        EXPECT_STREQ(root.GetFirstChild()->GetName(), "IpNr") << c.what;
    }
}

TEST(StorageNode, NestingBeyondTheLimitIsRefused)
{
    testsupport::TempDir dir;
    Bytes bytes;
    // Each record announces one child, which makes a single chain of 5000 levels.
    for (int level = 0; level < 5000; ++level)
        appendRecord(bytes, "n", 1);
    writeBytes(dir / "deep.bin", bytes);
    StorageNode root;
    EXPECT_EQ(root.LoadFromFile(dir / "deep.bin"), 0);
    // The refusal deep down leaves each node above it incomplete, so the whole chain is dropped up
    // to the root's only child. The load itself still returns 0.
    EXPECT_EQ(root.GetChildCount(), 0);

    StorageNode chain;
    StorageNode* node = &chain;
    // With the root the chain has kMaxTreeDepth + 1 levels, one too many. Saving keeps the same
    // limit as loading and leaves no file behind.
    for (int level = 0; level < storage::kMaxTreeDepth; ++level)
        node = addChild(*node, "n");
    EXPECT_EQ(chain.SaveToFile(dir / "chain.bin"), -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "chain.bin"));
}

TEST(StorageNode, SavesThatFailLeaveNoNewFileAndTheOldOneUnchanged)
{
    testsupport::TempDir dir;
    // A nameless node without children is not worth a file: saving it fails.
    StorageNode empty;
    EXPECT_EQ(empty.SaveToFile(dir / "empty.bin"), -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.bin"));

    StorageNode root;
    // A name of exactly kMaxStringLength characters can still be saved and loaded; one character
    // more makes the whole save fail.
    addChild(root, std::string(storage::kMaxStringLength, 'k').c_str());
    ASSERT_EQ(root.SaveToFile(dir / "names.bin"), 0);
    StorageNode loaded;
    ASSERT_EQ(loaded.LoadFromFile(dir / "names.bin"), 0);
    EXPECT_EQ(std::strlen(loaded.GetFirstChild()->GetName()), storage::kMaxStringLength);

    const Bytes before = readBytes(dir / "names.bin");
    addChild(root, std::string(storage::kMaxStringLength + 1, 'k').c_str());
    EXPECT_EQ(root.SaveToFile(dir / "names.bin"), -1);
    EXPECT_EQ(readBytes(dir / "names.bin"), before);
    // The directory holds names.bin and nothing else, so the failed save left no temporary file
    // either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(StorageNode, EmptyValueWritesNoBlob)
{
    testsupport::TempDir dir;
    StorageNode root;
    const std::uint8_t value[] = {7};
    // The length decides, not the pointer: a value of length 0 is the same as none.
    addChild(root, "k")->SetValue(value, 0);
    ASSERT_EQ(root.SaveToFile(dir / "v.bin"), 0);
    EXPECT_EQ(readBytes(dir / "v.bin").size(), 18u + 19u);  // two records without a value field
    StorageNode loaded;
    loaded.LoadFromFile(dir / "v.bin");
    EXPECT_EQ(loaded.GetFirstChild()->GetValueLength(), 0u);
}

TEST(StorageNode, NameRules)
{
    StorageNode parent;
    parent.SetUniqueNames(true);
    StorageNode* a = addChild(parent, "Alpha");
    StorageNode* b = addChild(parent, "Beta");
    // The new name is compared by the parent's rules, so "ALPHA" collides with "Alpha".
    EXPECT_EQ(b->SetName("ALPHA"), -1);
    EXPECT_EQ(a->SetName("Alpha"), -1);  // its own name counts too
    // A null name is accepted even under a parent with unique names.
    EXPECT_EQ(b->SetName(nullptr), 0);
    EXPECT_EQ(b->SetName("Gamma"), 0);
    EXPECT_EQ(parent.AddChild(std::make_unique<StorageNode>("gamma")), -1);

    auto refused = std::make_unique<StorageNode>("Delta");
    // Two children are already there, so the limit of 2 refuses a third whatever its name. A limit
    // of 0 means no limit.
    parent.SetMaxChildren(2);
    EXPECT_EQ(parent.AddChild(std::move(refused)), -1);
    ASSERT_TRUE(refused);  // stays with the caller
    parent.SetMaxChildren(0);
    EXPECT_EQ(parent.AddChild(std::move(refused), monitor::ChildPosition::First), 0);
    EXPECT_STREQ(parent.GetFirstChild()->GetName(), "Delta");

    EXPECT_EQ(parent.FindChild("DELTA"), parent.GetFirstChild());
    parent.SetCaseSensitive(true);
    EXPECT_EQ(parent.FindChild("DELTA"), nullptr);
    EXPECT_LT(parent.CompareNames("A", "a"), 0);
    // 0xE4 is 228 and sorts after 'z' (122); as a signed char it would be -28 and sort before it.
    EXPECT_GT(parent.CompareNames("\xE4", "z"), 0);  // bytes compare unsigned
    parent.SetCaseSensitive(false);
    EXPECT_EQ(parent.CompareNames("abc", "ABC"), 0);
    EXPECT_LT(parent.CompareNames("ab", "ABC"), 0);

    EXPECT_LT(a->Compare(*b), 0);
    // Compare takes the order from the parent. "Alpha" comes before "Gamma", and the descending
    // order turns the sign around.
    parent.SetDescending(true);
    EXPECT_GT(a->Compare(*b), 0);
}

// A node class with its own type byte, which also records the unlink hooks. TypeCode and
// CreateChild have to agree: the byte that one supplies for saving is what the other must turn
// back into the same class when loading.
class CountingNode : public StorageNode {
public:
    using StorageNode::StorageNode;
    const char* TypeName() const override { return "CountingNode"; }
    std::uint8_t TypeCode() const override { return storage::kTypeTranslateNode; }
    std::unique_ptr<StorageNode> CreateChild(std::uint8_t type) override
    {
        if (type == storage::kTypeTranslateNode)
            return std::make_unique<CountingNode>();
        // Other types go to the base class, which is how plain nodes can live below a
        // CountingNode.
        return StorageNode::CreateChild(type);
    }
    // The hooks run on the parent, before and after a child is taken out; removing "a" leaves
    // "-a+a" in the parent's log.
    void BeforeUnlink(StorageNode& child) override { log += std::string("-") + child.GetName(); }
    void AfterUnlink(StorageNode& child) override { log += std::string("+") + child.GetName(); }
    std::string log;
};

TEST(StorageNode, MixedNodeClassesAreRebuiltFromTheirTypeBytes)
{
    testsupport::TempDir dir;
    CountingNode root("db");
    auto mixed = std::make_unique<CountingNode>("counting");
    mixed->AddChild(std::make_unique<StorageNode>("plain"));
    root.AddChild(std::move(mixed));
    ASSERT_EQ(root.SaveToFile(dir / "mixed.bin"), 0);

    // The root is not created from the file, so the caller has to supply an object whose class
    // accepts the root's type byte.
    CountingNode loaded;
    ASSERT_EQ(loaded.LoadFromFile(dir / "mixed.bin"), 0);
    EXPECT_STREQ(loaded.GetName(), "db");
    EXPECT_STREQ(loaded.GetFirstChild()->TypeName(), "CountingNode");
    EXPECT_STREQ(loaded.GetFirstChild()->GetFirstChild()->TypeName(), "StorageNode");

    StorageNode plain;
    EXPECT_EQ(plain.LoadFromFile(dir / "mixed.bin"), -1);  // a plain root does not know type 21
}

TEST(StorageNode, NavigateAndRemove)
{
    CountingNode root("root");
    StorageNode* a = addChild(root, "a");
    StorageNode* a1 = addChild(*a, "a1");
    StorageNode* a2 = addChild(*a, "a2");
    StorageNode* b = addChild(root, "b");
    StorageNode* c = addChild(root, "c");
    using monitor::NavigateCode;
    struct Case {
        NavigateCode code;
        StorageNode* start;
        int count;
        StorageNode* expected;
    };
    // Depth first the order is a, a1, a2, b, c: from a2, which has no next sibling, the walk
    // climbs to a and goes on with b. A step that leads nowhere, or a null start, gives nullptr.
    const Case cases[] = {
        {monitor::NavigateTopLeft, a2, 0, &root},      {monitor::NavigateFirstSibling, c, 0, a},
        {monitor::NavigateLastSibling, a, 0, c},       {monitor::NavigatePrevSibling, a, 0, nullptr},
        {monitor::NavigatePrevSibling, b, 0, a},       {monitor::NavigateNextSibling, c, 0, nullptr},
        {monitor::NavigateNextDepthFirst, a, 0, a1},   {monitor::NavigateNextDepthFirst, a1, 0, a2},
        {monitor::NavigateNextDepthFirst, a2, 0, b},   {monitor::NavigateNextDepthFirst, c, 0, nullptr},
        {monitor::NavigateSiblingAt, a, 2, c},         {monitor::NavigateSiblingAt, a, 3, nullptr},
        {monitor::NavigateFirstChild, &root, 0, a},    {monitor::NavigateFirstChild, b, 0, nullptr},
        {monitor::NavigateParent, a1, 0, a},           {monitor::NavigateParent, &root, 0, nullptr},
        {monitor::NavigateNextSibling, nullptr, 0, nullptr},
    };
    // The loop's c hides the node c of the same name, which is meant again right after the loop.
    for (const auto& c : cases)
        EXPECT_EQ(StorageNode::Navigate(c.code, c.start, c.count), c.expected) << c.code;
    EXPECT_EQ(c->IndexAmongSiblings(), 2);

    // Three results are told apart: -1 for a null name, 1 when no child has the name, 0 when one
    // was removed.
    EXPECT_EQ(root.RemoveChildByName(nullptr, true), -1);
    EXPECT_EQ(root.RemoveChildByName("x", true), 1);
    std::unique_ptr<StorageNode> taken;
    EXPECT_EQ(root.RemoveChildByName("A", false, &taken), 0);
    // The very same object changes hands, so a and a1 remain usable below for as long as taken
    // holds it.
    ASSERT_EQ(taken.get(), a);
    EXPECT_EQ(taken->GetChildCount(), 2);  // taken out whole
    EXPECT_EQ(taken->GetParent(), nullptr);
    EXPECT_EQ(root.log, "-a+a");
    EXPECT_EQ(root.GetFirstChild(), b);
    EXPECT_EQ(root.Remove(a1, true), nullptr);  // not a child of root: no change
    EXPECT_EQ(taken->GetChildCount(), 2);

    root.DeleteChildren();
    EXPECT_EQ(root.GetChildCount(), 0);
    // Children are deleted from the last to the first, c before b, with both hooks run for each.
    EXPECT_EQ(root.log, "-a+a-c+c-b+b");
}

} // namespace
