/*
 * Tests the named tree in memory and the binary file it is saved to. A value is stored as a child
 * whose name is the value text, so a key with a value is two nodes. The file tests compare exact
 * bytes, then cut, damage or hand-build files and check both the reason given and what is left in
 * the tree. The helpers write records piece by piece and flatten a tree to a list of names for
 * comparison. The last tests cover number conversion, name rules, navigation, ownership and the
 * text dump.
 */
#include "driver/common/StorageNode.h"
#include "monitor/base/StorageRecord.h"

#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using quandrix::StorageNode;

namespace {

// Writes records field by field, so a test can build files the tree itself would never write.
class StorageRecordWriter {
public:
    // Puts out one bare byte, so the damage cases also use it for bytes that are not tags.
    void WriteTag(std::uint8_t tag) { storage::StorageWriteTag(out_, tag); }
    void WriteString(std::string_view text) { storage::StorageWriteString(out_, text); }
    void WriteInt32(std::int32_t value) { storage::StorageWriteInt32(out_, value); }
    void WriteInt16(std::uint16_t value) { storage::StorageWriteInt16(out_, value); }
    const std::vector<std::uint8_t>& Bytes() const { return out_.Bytes(); }

private:
    // Fields land here in the order of the calls; nothing checks that they form a valid record.
    storage::StorageOutput out_;
};

using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const std::filesystem::path& path)
{
    const std::string s = testsupport::readFile(path);
    // The characters are converted to unsigned bytes, so values from 0x80 up compare equal to the
    // expected ones.
    return Bytes(s.begin(), s.end());
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    // Opening for output empties an existing file, so a shorter test file leaves no tail of the
    // previous one. The stream closes on return, before the file is loaded.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Names of every node in pre-order, with their depth, for comparing trees.
std::vector<std::string> Shape(const StorageNode& root)
{
    std::vector<std::string> shape;
    // The walk begins at the first child, so the root's own name is not in the list and its
    // children have depth 1.
    for (const StorageNode* n = root.FirstChild(); n != nullptr; n = n->NextInPreOrder())
        shape.push_back(std::to_string(n->Depth()) + ":" + n->GetName());
    return shape;
}

TEST(StorageNode, PortNrTreeHasTheGoldenBytes)
{
    testsupport::TempDir dir;
    StorageNode root;
    root.SetValue("PortNr", "38890");
    ASSERT_EQ(root.SaveToFile(dir / "a.cfg"), 0);

    // A record is the tag 0x10, the name, the data length, the attribute and the child count,
    // followed by its children. The name's length has two bytes, low byte first, and includes the
    // NUL: 7 for "PortNr", 6 for "38890" and 1 for the unnamed root. The child counts 1, 1 and 0
    // chain root, key and value.
    const Bytes expected = {
        0x10, 0x25, 0x01, 0x00, 0x00, 0x23, 0, 0, 0, 0, 0x22, 0, 0, 0x23, 1, 0, 0, 0,
        0x10, 0x25, 0x07, 0x00, 'P', 'o', 'r', 't', 'N', 'r', 0, 0x23, 0, 0, 0, 0, 0x22, 0, 0, 0x23, 1, 0, 0, 0,
        0x10, 0x25, 0x06, 0x00, '3', '8', '8', '9', '0', 0, 0x23, 0, 0, 0, 0, 0x22, 0, 0, 0x23, 0, 0, 0, 0,
    };
    EXPECT_EQ(ReadBytes(dir / "a.cfg"), expected);
}

TEST(StorageNode, DataAndAttributeRoundTrip)
{
    testsupport::TempDir dir;
    StorageNode root("top");
    StorageNode* station = root.FindOrCreatePath({"Cache", "12"});
    // The zero byte shows that data is kept by length and not as text.
    const std::uint8_t block[] = {0, 1, 0xFE, 0xFF};
    station->SetData(block, sizeof block);
    // The top bit is set, so the attribute must come back unsigned.
    station->SetAttribute(0xBEEF);
    // An empty value is still a child, with an empty name, and must read back as empty text and
    // not as missing.
    root.SetValue("Key", "");
    ASSERT_EQ(root.SaveToFile(dir / "t.bin"), 0);

    StorageNode loaded;
    ASSERT_EQ(loaded.LoadFromFile(dir / "t.bin"), 0);
    EXPECT_EQ(loaded.GetName(), "top");
    EXPECT_EQ(Shape(loaded), Shape(root));
    const StorageNode* copy = loaded.FindPath({"cache", "12"});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Bytes(copy->GetData().begin(), copy->GetData().end()), Bytes(block, block + 4));
    EXPECT_EQ(copy->GetAttribute(), 0xBEEF);
    EXPECT_EQ(loaded.GetTextValue({"Key"}), std::optional<std::string>(""));
}

TEST(StorageNode, SavingNeedsChildrenAndLeavesNoTemporaryFiles)
{
    testsupport::TempDir dir;
    StorageNode empty;
    // A node without children is refused before a file appears.
    EXPECT_EQ(empty.SaveToFile(dir / "none.bin"), -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "none.bin"));
    EXPECT_EQ(empty.SaveToFile(""), -1);

    StorageNode root;
    root.SetValue("A", "1");
    ASSERT_EQ(root.SaveToFile(dir / "t.bin"), 0);
    // The second save goes over an existing file and must replace it.
    root.SetValue("A", "2");
    ASSERT_EQ(root.SaveToFile(dir / "t.bin"), 0);
    EXPECT_EQ(root.SaveToFile(dir / "missing-folder" / "t.bin"), -1);

    // A name that cannot be written fails the save and keeps the old file.
    root.SetValue(std::string(40000, 'n'), "x");
    // Name lengths in the file are signed 16-bit numbers, so 40000 is beyond the largest, 32767.
    EXPECT_EQ(root.SaveToFile(dir / "t.bin"), -1);

    // Only t.bin may remain; a temporary file left by one of the saves would raise the count.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);
    StorageNode loaded;
    ASSERT_EQ(loaded.LoadFromFile(dir / "t.bin"), 0);
    // The value of the second save shows that the failed one did not touch the file.
    EXPECT_EQ(loaded.GetTextValue({"A"}), std::optional<std::string>("2"));
}

// A save or dump that fails still gives -1, and says why: a refused tree in words, a failed write with
// the file and the system's reason; a save that works leaves it alone.
TEST(StorageNode, AFailedSaveOrDumpSaysWhy)
{
    testsupport::TempDir dir;
    StorageNode root;
    root.SetValue("A", "1");
    StorageNode empty;
    StorageNode longName;
    longName.SetValue(std::string(40000, 'n'), "x");
    // A folder with the target's name lets the new file be created beside it and makes only the
    // final replacement fail. The missing folder fails one step earlier, at the creation.
    std::filesystem::create_directories(dir / "folder.bin");
    const std::string missing = (dir / "missing" / "t.bin").string();
    const std::string folder = (dir / "folder.bin").string();
    const struct {
        const char* what;
        std::function<int(std::string*)> save;
        std::string reason;
    } cases[] = {
        {"no file", [&](std::string* e) { return root.SaveToFile("", e); }, "no file is named"},
        {"empty tree", [&](std::string* e) { return empty.SaveToFile(dir / "e.bin", e); }, "the tree is empty"},
        {"name too long", [&](std::string* e) { return longName.SaveToFile(dir / "l.bin", e); },
         "the tree holds a name or data block too long for the file, or is nested too deeply"},
        {"save, missing folder", [&](std::string* e) { return root.SaveToFile(missing, e); },
         "cannot create a file beside " + missing + ": No such file or directory"},
        {"dump, missing folder", [&](std::string* e) { return root.WriteTextDump(missing, e); },
         "cannot create a file beside " + missing + ": No such file or directory"},
        {"save over a folder", [&](std::string* e) { return root.SaveToFile(folder, e); },
         "cannot replace " + folder + ": Is a directory"},
        {"dump over a folder", [&](std::string* e) { return root.WriteTextDump(folder, e); },
         "cannot replace " + folder + ": Is a directory"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        std::string reason;
        EXPECT_EQ(row.save(&reason), -1);
        EXPECT_EQ(reason, row.reason);
        // The reason is optional: the same failure without a string must give the same result.
        EXPECT_EQ(row.save(nullptr), -1);
    }
    // A success must not clear the string either, so a caller has to look at the result before the
    // reason.
    std::string reason = "untouched";
    EXPECT_EQ(root.SaveToFile(dir / "t.bin", &reason), 0);
    EXPECT_EQ(root.WriteTextDump(dir / "t.txt", &reason), 0);
    EXPECT_EQ(reason, "untouched");
}

// Three top-level keys, each with a value: cutting the file anywhere keeps whole children only.
TEST(StorageNode, TruncatedFilesKeepOnlyWholeChildren)
{
    testsupport::TempDir dir;
    StorageNode root;
    root.SetValue("IpNr", "10.0.0.1");
    root.SetValue("PortNr", "38890");
    root.SetValue("Networknr", "2");
    ASSERT_EQ(root.SaveToFile(dir / "full.bin"), 0);
    const Bytes full = ReadBytes(dir / "full.bin");
    const std::vector<std::string> fullShape = Shape(root);

    // Starts at 1 because an empty file has its own reason, and stops before the full size, which
    // would load.
    for (std::size_t cut = 1; cut < full.size(); ++cut) {
        WriteBytes(dir / "cut.bin", Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
        StorageNode loaded;
        // The old child must go even when the load fails; otherwise it would show up in the shape
        // below.
        loaded.SetValue("Old", "child");
        std::string reason;
        EXPECT_EQ(loaded.LoadFromFile(dir / "cut.bin", &reason), -1) << cut;
        // A record whose child count was read whole may announce more children than the rest can hold.
        EXPECT_TRUE(reason == "the file ends at byte " + std::to_string(cut) + ", in the middle of a record" ||
                    reason.ends_with(" children, more than the file holds"))
            << cut << ": " << reason;
        const std::vector<std::string> shape = Shape(loaded);
        // Must hold before the next check, which steps that far into fullShape.
        ASSERT_LE(shape.size(), fullShape.size()) << cut;
        // What was kept has to be the beginning of the full tree, in the same order.
        EXPECT_EQ(shape, std::vector<std::string>(fullShape.begin(),
                                                  fullShape.begin() + static_cast<std::ptrdiff_t>(shape.size())))
            << cut;
        // A key and its value are two nodes, so an odd number would mean that half a child was
        // kept.
        EXPECT_EQ(shape.size() % 2, 0u) << "a key without its value at cut " << cut;
    }
}

struct DamageCase {
    const char* what;
    Bytes bytes;
    int result;
    // Counted after the load into a tree that held one other child, so 0 also means that this
    // child was removed.
    std::size_t children;
    const char* reason;
};

Bytes Record(const std::function<void(StorageRecordWriter&)>& build)
{
    StorageRecordWriter w;
    build(w);
    // The bytes are copied out, since the writer and its buffer end with this function.
    return w.Bytes();
}

// The head of an unnamed root record up to (not including) its child count.
void RootHead(StorageRecordWriter& w)
{
    // These fields take 1, 4, 5 and 3 bytes, so the child count begins at byte 13 and a root
    // without data is 18 bytes long. The positions in the expected reasons follow from that.
    w.WriteTag(16);
    w.WriteString("");
    w.WriteInt32(0);
    w.WriteInt16(0);
}

TEST(StorageNode, DamagedAndForeignFiles)
{
    const DamageCase cases[] = {
        {"empty file", {}, -1, 0, "the file is empty"},
        {"foreign first byte", {'<', '?', 'x', 'm', 'l'}, -1, 0,
         "the file does not begin with a tree record (its first byte is 60, not 16)"},
        {"wrong tag for the name", Record([](auto& w) { w.WriteTag(16); w.WriteInt32(1); }), -1, 0,
         "the name at byte 1 is not valid"},
        {"child count beyond the file",
         Record([](auto& w) {
             RootHead(w);
             // The count is refused before a child is read, so even the whole child "good" behind
             // it is not kept.
             w.WriteInt32(0x7FFFFFFF);
             w.WriteTag(16); w.WriteString("good"); w.WriteInt32(0); w.WriteInt16(0); w.WriteInt32(0);
         }),
         -1, 0,
         "the record at byte 0 announces 2147483647 children, more than the file holds"},
        {"child count with no child after it", Record([](auto& w) { RootHead(w); w.WriteInt32(3); }), -1, 0,
         "the file ends at byte 18, in the middle of a record"},
        {"negative child count", Record([](auto& w) { RootHead(w); w.WriteInt32(-1); }), -1, 0,
         "the child count at byte 13 is not valid"},
        {"data length and blob length differ",
         Record([](auto& w) { w.WriteTag(16); w.WriteString(""); w.WriteInt32(2); w.WriteInt16(0);
                              // A data block stands between the attribute and the child count, as
                              // the tag 0x40, a four-byte length and the bytes. Here the record
                              // announces 2 bytes and the block 1.
                              w.WriteTag(0x40); for (int b : {1, 0, 0, 0, 0xAA}) w.WriteTag(static_cast<std::uint8_t>(b));
                              w.WriteInt32(0); }), -1, 0,
         "the value at byte 13 is not valid"},
        {"blob length beyond the file",
         Record([](auto& w) { w.WriteTag(16); w.WriteString(""); w.WriteInt32(0x7FFFFFF0); w.WriteInt16(0);
                              // Both lengths are 0x7FFFFFF0, low byte first in the block, so they
                              // agree and only the end of the file can refuse them. The file ends
                              // after 13 + 5 = 18 bytes.
                              w.WriteTag(0x40); w.WriteTag(0xF0); w.WriteTag(0xFF); w.WriteTag(0xFF); w.WriteTag(0x7F); }),
         -1, 0, "the file ends at byte 18, in the middle of a record"},
        {"name without NUL", Bytes{16, 0x25, 3, 0, 'a', 'b', 'c', 0x23, 0, 0, 0, 0, 0x22, 0, 0, 0x23, 0, 0, 0, 0}, -1, 0,
         "the name at byte 1 is not valid"},
        {"negative name length", Bytes{16, 0x25, 0xFF, 0xFF, 0, 0x23, 0, 0, 0, 0, 0x22, 0, 0, 0x23, 0, 0, 0, 0}, -1, 0,
         "the name at byte 1 is not valid"},
        {"child of an unknown kind after a good one",
         Record([](auto& w) {
             RootHead(w);
             // The root takes 18 bytes and "good" 22, which puts the unknown record at byte 40.
             // The child read before it is kept, although the load as a whole fails.
             w.WriteInt32(2);
             w.WriteTag(16); w.WriteString("good"); w.WriteInt32(0); w.WriteInt16(0); w.WriteInt32(0);
             w.WriteTag(21); w.WriteString("translated"); w.WriteInt32(0); w.WriteInt16(0); w.WriteInt32(0);
         }),
         -1, 1, "the record at byte 40 is of an unknown kind (21)"},
    };
    testsupport::TempDir dir;
    for (const DamageCase& c : cases) {
        WriteBytes(dir / "d.bin", c.bytes);
        StorageNode loaded;
        loaded.SetValue("Old", "child");
        std::string reason;
        EXPECT_EQ(loaded.LoadFromFile(dir / "d.bin", &reason), c.result) << c.what;
        EXPECT_EQ(loaded.ChildCount(), c.children) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
    }
    StorageNode node;
    std::string reason;
    EXPECT_EQ(node.LoadFromFile(dir / "absent.bin", &reason), -1);
    EXPECT_EQ(reason, "the file does not exist");
    // A folder exists but cannot be read as a file, so its reason differs from that of an absent
    // one.
    EXPECT_EQ(node.LoadFromFile(dir.path(), &reason), -1);
    EXPECT_EQ(reason, "the file cannot be opened or read");
}

TEST(StorageNode, DeepFilesAreRefused)
{
    // Writes a single chain of depth + 1 records, the root included. A child directly follows its
    // parent's child count, so a plain loop is enough: only the last record has the count 0.
    auto nested = [](int depth) {
        StorageRecordWriter w;
        for (int i = 0; i <= depth; ++i) {
            w.WriteTag(16); w.WriteString("n"); w.WriteInt32(0); w.WriteInt16(0);
            w.WriteInt32(i < depth ? 1 : 0);
        }
        return w.Bytes();
    };
    testsupport::TempDir dir;
    // The deepest chain that must still load has kMaxTreeDepth records, counting the root.
    WriteBytes(dir / "ok.bin", nested(storage::kMaxTreeDepth - 1));
    WriteBytes(dir / "deep.bin", nested(5000));
    StorageNode a, b;
    EXPECT_EQ(a.LoadFromFile(dir / "ok.bin"), 0);
    EXPECT_EQ(b.LoadFromFile(dir / "deep.bin"), -1);
}

TEST(StorageNode, ValuesAndNameRules)
{
    StorageNode root;
    root.SetValue("PortNr", "38890");
    // Conversion is decimal and stops at the first character that does not fit: "0x1F" gives 0,
    // and " -12abc" gives -12 after skipping the blank. Neither counts as a failure.
    root.SetValue("Hex", "0x1F");
    root.SetValue("Neg", " -12abc");
    // Lies outside the 32-bit range, so a narrower type on the way would change it.
    root.SetIntValue("Big", -9000000000LL);
    EXPECT_EQ(root.GetIntValue("big"), -9000000000LL);
    int failure = 0;
    EXPECT_EQ(root.GetIntValue("portnr", &failure), 38890);
    EXPECT_EQ(root.GetIntValue("Hex", &failure), 0);
    EXPECT_EQ(root.GetIntValue("Neg", &failure), -12);
    EXPECT_EQ(failure, 0);
    EXPECT_EQ(root.GetIntValue("Missing", &failure), 0);
    EXPECT_EQ(failure, -1);
    root.AddNamedChild("KeyWithoutValue");
    // Reset because the missing key above left -1 here, which would make the next check pass by
    // itself.
    failure = 0;
    root.GetIntValue("KeyWithoutValue", &failure);
    EXPECT_EQ(failure, -1);
    EXPECT_EQ(root.GetTextValue({"KeyWithoutValue"}), std::nullopt);

    // SetValue replaces the key and moves it to the end.
    root.SetValue("PORTNR", "1");
    EXPECT_EQ(root.LastChild()->GetName(), "PORTNR");
    EXPECT_EQ(root.GetIntValue("PortNr"), 1);
    // Hex, Neg, Big, KeyWithoutValue and PORTNR; a second entry for the port would make six.
    EXPECT_EQ(root.ChildCount(), 5u);

    // From here on the stored "PORTNR" no longer answers to "portnr".
    root.SetCaseSensitive(true);
    EXPECT_EQ(root.FindChild("portnr"), nullptr);

    StorageNode unique;
    unique.SetUniqueNames(true);
    // AddNamedChild returns null both for a name already taken and for a full node: "a" fails on
    // the name, and "C" below on the limit of 2.
    unique.SetMaxChildren(2);
    StorageNode* a = unique.AddNamedChild("A");
    EXPECT_EQ(unique.AddNamedChild("a"), nullptr);
    StorageNode* b = unique.AddNamedChild("B");
    // A sibling already has this name. On the next line the node gets its own name again, which is
    // not a clash.
    EXPECT_EQ(b->SetName("A"), -1);
    EXPECT_EQ(a->SetName("A"), 0);
    EXPECT_EQ(unique.AddNamedChild("C"), nullptr);
}

TEST(StorageNode, PathsAndNavigation)
{
    StorageNode root("root");
    root.FindOrCreatePath({"A", "A1"});
    // The existing A is reused and only the missing levels are created.
    root.FindOrCreatePath({"A", "A2", "A2x"});
    root.FindOrCreatePath({"B"});

    EXPECT_EQ(Shape(root), (std::vector<std::string>{"1:A", "2:A1", "2:A2", "3:A2x", "1:B"}));
    EXPECT_EQ(root.ChildAtPath({0, 1, 0})->GetName(), "A2x");
    // A negative index ends the path, so the 5 after it is ignored and the result is B.
    EXPECT_EQ(root.ChildAtPath({1, -1, 5})->GetName(), "B");
    EXPECT_EQ(root.ChildAtPath({0, 7}), nullptr);
    StorageNode* a2 = root.FindPath({"a", "a2"});
    ASSERT_NE(a2, nullptr);
    EXPECT_EQ(a2->PrevSibling()->GetName(), "A1");
    EXPECT_EQ(a2->NextSibling(), nullptr);
    EXPECT_EQ(a2->FirstSibling()->GetName(), "A1");
    EXPECT_EQ(a2->FirstChild()->Root(), &root);

    // Removes A2 with its child A2x and leaves A in place. The pointer a2 is no longer valid after
    // this.
    EXPECT_EQ(root.DeletePath({"A", "A2"}), 0);
    EXPECT_EQ(root.DeletePath({"A", "A2"}), -1);
    EXPECT_EQ(Shape(root), (std::vector<std::string>{"1:A", "2:A1", "1:B"}));
    // TakeChild hands the node to the caller and clears its parent. RemoveChild then refuses it,
    // as it is no child of root any more.
    std::unique_ptr<StorageNode> b = root.TakeChild(root.FindChild("B"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(root.RemoveChild(b.get()), -1);
}

TEST(StorageNode, TextDumpIndentsThreeBlanksPerAncestor)
{
    testsupport::TempDir dir;
    StorageNode root("QVM parameters");
    // The value is a node of its own, so "300" has four ancestors and is indented by twelve
    // blanks.
    root.FindOrCreatePath({"BusPrm", "TSlot"})->SetValue("Val", "300");
    root.AddNamedChild("DefBusPrm");
    ASSERT_EQ(root.WriteTextDump(dir / "dump.txt"), 0);
    EXPECT_EQ(testsupport::readFile(dir / "dump.txt"),
              "QVM parameters\n   BusPrm\n      TSlot\n         Val\n            300\n   DefBusPrm\n");
}

} // namespace
