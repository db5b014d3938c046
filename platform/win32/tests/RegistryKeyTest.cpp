/*
 * Exercises the registry emulation through its keys and through the hive files beneath them.
 * Values go in through RegistryKey and are read back through a second handle, by parsing the hive
 * text directly, or after the file has been damaged, linked elsewhere or written by two processes.
 * The hives on disk are the shared state: a key handle stays usable while its file changes, and
 * each test expects to begin without the keys it creates.
 */
#include "platform/win32/RegistryKey.h"
#include "platform/win32/RegistryStore.h"
#include "platform/win32/Win32Error.h"
#include "tools/testsupport/FileSizeLimit.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace win32;

TEST(RegistryKeyTest, TypedValuesComeBackUnderAnyCaseOfTheirNames)
{
    RegistryKey key;
    bool created = false;
    ASSERT_EQ(RegistryKey::create(Hive::LocalMachine, "SOFTWARE\\VELDQUARN\\QVM", key, &created), ERROR_SUCCESS);
    EXPECT_TRUE(created);
    ASSERT_EQ(key.setString("Path", "/opt/qvm host"), ERROR_SUCCESS);
    ASSERT_EQ(key.setDword("Count", 0xDEADBEEF), ERROR_SUCCESS);
    // A zero byte and a newline byte would break a line-based text file if they were stored raw.
    ASSERT_EQ(key.setBinary("Blob", {0x00, 0xFF, 0x0A}), ERROR_SUCCESS);
    // The empty name addresses the key's default value, as in Win32.
    ASSERT_EQ(key.setString("", "default"), ERROR_SUCCESS);

    RegistryKey again;
    // A second handle under another spelling shows that key paths, like the value names below, are
    // matched without regard to case.
    ASSERT_EQ(RegistryKey::open(Hive::LocalMachine, "software\\Veldquarn\\qvm", again), ERROR_SUCCESS);
    std::string text;
    EXPECT_EQ(again.getString("PATH", text), ERROR_SUCCESS);
    EXPECT_EQ(text, "/opt/qvm host");
    std::uint32_t number = 0;
    EXPECT_EQ(again.getDword("count", number), ERROR_SUCCESS);
    EXPECT_EQ(number, 0xDEADBEEFu);
    RegistryValue blob;
    EXPECT_EQ(again.getValue("blob", blob), ERROR_SUCCESS);
    EXPECT_EQ(blob, RegistryValue::binary({0x00, 0xFF, 0x0A}));
    EXPECT_EQ(again.getString("", text), ERROR_SUCCESS);
    EXPECT_EQ(text, "default");

    // Asking for the wrong type is told apart from a missing value: "Path" exists, but as a
    // string.
    EXPECT_EQ(again.getDword("Path", number), ERROR_UNSUPPORTED_TYPE);
    EXPECT_EQ(again.getString("Missing", text), ERROR_FILE_NOT_FOUND);
    RegistryKey absent;
    EXPECT_EQ(RegistryKey::open(Hive::LocalMachine, "SOFTWARE\\Other", absent), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(absent.isOpen());
    // The hives are separate stores.
    EXPECT_EQ(RegistryKey::open(Hive::CurrentUser, "SOFTWARE\\VELDQUARN\\QVM", absent), ERROR_FILE_NOT_FOUND);
}

TEST(RegistryKeyTest, KeysAreEnumeratedAndDeletedLikeTheWin32Registry)
{
    RegistryKey clsid;
    ASSERT_EQ(RegistryKey::create(Hive::ClassesRoot, "CLSID", clsid), ERROR_SUCCESS);
    RegistryKey server;
    // Creates the missing "{B}" on the way to its subkey, which is why "{B}" shows up in the
    // listing below.
    ASSERT_EQ(clsid.createSubKey("{B}\\InprocServer32", server), ERROR_SUCCESS);
    ASSERT_EQ(server.setString("ThreadingModel", "Apartment"), ERROR_SUCCESS);
    ASSERT_EQ(server.setString("", "/lib/x.so"), ERROR_SUCCESS);
    RegistryKey other;
    ASSERT_EQ(clsid.createSubKey("{a}", other), ERROR_SUCCESS);
    // Starts as true so that the check below proves the call wrote false for a key that already
    // exists.
    bool created = true;
    ASSERT_EQ(clsid.createSubKey("{A}", other, &created), ERROR_SUCCESS);
    EXPECT_FALSE(created);

    std::vector<std::string> names;
    ASSERT_EQ(clsid.subKeyNames(names), ERROR_SUCCESS);
    // Subkeys come sorted without regard to case, not in order of creation ("{B}" was first) nor
    // by byte value ('B' sorts before 'a'). The spelling of the first creation is kept, so "{A}"
    // did not rename "{a}".
    EXPECT_EQ(names, (std::vector<std::string>{"{a}", "{B}"}));
    ASSERT_EQ(server.valueNames(names), ERROR_SUCCESS);
    // Values, unlike subkeys, come in the order they were set.
    EXPECT_EQ(names, (std::vector<std::string>{"ThreadingModel", ""}));

    // A key that still has subkeys cannot be deleted this way; deleteSubTree below removes it with
    // everything under it.
    EXPECT_EQ(clsid.deleteSubKey("{B}"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(server.deleteValue("threadingmodel"), ERROR_SUCCESS);
    EXPECT_EQ(server.deleteValue("ThreadingModel"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(clsid.deleteSubTree("{b}"), ERROR_SUCCESS);
    // The handle outlives its key. Writing through it must fail and must not bring the deleted
    // branch back.
    EXPECT_EQ(server.setString("x", "y"), ERROR_KEY_DELETED);
    ASSERT_EQ(clsid.subKeyNames(names), ERROR_SUCCESS);
    EXPECT_EQ(names, (std::vector<std::string>{"{a}"}));
    EXPECT_EQ(clsid.deleteSubKey("{A}"), ERROR_SUCCESS);
    EXPECT_EQ(clsid.deleteSubKey("{A}"), ERROR_FILE_NOT_FOUND);
}

TEST(RegistryKeyTest, NamesAndTextsOfAnyBytesSurviveTheFile)
{
    // These include characters the hive text uses itself: spaces and colons between fields,
    // newlines between lines and the percent sign of escapes. "%41" must come back as those three
    // characters, not as the character such an escape would stand for.
    const std::string awkward[] = {"", " ", "a b", "100%", "line\nbreak", "back\\slash", ":colon", "%41", "tab\there", "\xC3\xA4\xE2\x82\xAC"};
    RegistryKey key;
    ASSERT_EQ(RegistryKey::create(Hive::CurrentUser, "Software\\odd key %\\x", key), ERROR_SUCCESS);
    // Name and value are both awkward: "a b" stores "a b|a b", and the empty name stores "|".
    for (const std::string& text : awkward)
        ASSERT_EQ(key.setString(text, text + "|" + text), ERROR_SUCCESS) << text;

    RegistryNode root;
    std::string error;
    // Parsing the file directly gives the parser's own message if the written text is malformed,
    // before the lookups below fail less clearly.
    ASSERT_TRUE(RegistryStore::parse(testsupport::readFile(RegistryStore::hiveFile(Hive::CurrentUser)), root, error)) << error;
    RegistryKey again;
    ASSERT_EQ(RegistryKey::open(Hive::CurrentUser, "SOFTWARE\\ODD KEY %\\X", again), ERROR_SUCCESS);
    for (const std::string& text : awkward) {
        std::string value;
        EXPECT_EQ(again.getString(text, value), ERROR_SUCCESS) << text;
        EXPECT_EQ(value, text + "|" + text);
    }
}

TEST(RegistryKeyTest, DamagedHiveIsReportedAndNeverOverwritten)
{
    RegistryKey key;
    ASSERT_EQ(RegistryKey::create(Hive::LocalMachine, "SOFTWARE", key), ERROR_SUCCESS);
    ASSERT_EQ(key.setDword("n", 1), ERROR_SUCCESS);
    // Most cases append one bad line to this intact text, so the rejection can only come from that
    // line.
    const std::string good = testsupport::readFile(RegistryStore::hiveFile(Hive::LocalMachine));

    struct Case {
        const char* what;
        std::string text;
    };
    // The escape lacks its second digit, the dword has too few digits, and three hex digits do not
    // make whole bytes. The last case has a valid header but a value that belongs to no key.
    const Case cases[] = {
        {"foreign file", "hello\n"},
        {"cut escape", good + "sz :a :b%4\n"},
        {"bad number", good + "dword :a :12\n"},
        {"odd hex", good + "binary :a :abc\n"},
        {"unknown line", good + "qword :a :00\n"},
        {"value before key", "ZANDROLIX-REGISTRY 1\nsz :a :b\n"},
    };
    for (const Case& c : cases) {
        const auto path = RegistryStore::hiveFile(Hive::LocalMachine);
        {
            testsupport::TempDir scratch;
            std::filesystem::copy_file(scratch.write("h", c.text), path, std::filesystem::copy_options::overwrite_existing);
        }
        std::uint32_t number = 0;
        // The handle was opened while the file was intact, so this error shows that a read looks
        // at the file again.
        EXPECT_EQ(key.getDword("n", number), ERROR_BADDB) << c.what;
        // A write must refuse as well: saving a new hive here would destroy whatever could still
        // be recovered from the damaged one.
        EXPECT_EQ(key.setDword("n", 2), ERROR_BADDB) << c.what;
        EXPECT_EQ(testsupport::readFile(path), c.text) << c.what;
    }
}

// A write on a full disk answers an error and leaves the store as it was: the old hive (longer than
// the room, so it was not rewritten in place) with its old values, and no other file.
TEST(RegistryKeyTest, AWriteThatRunsOutOfRoomLeavesTheOldHive)
{
    RegistryKey key;
    ASSERT_EQ(RegistryKey::create(Hive::LocalMachine, "SOFTWARE\\VELDQUARN", key), ERROR_SUCCESS);
    // 6000 characters make the hive longer than the 4096 bytes allowed below.
    ASSERT_EQ(key.setString("Old", std::string(6000, 'o')), ERROR_SUCCESS);
    const auto path = RegistryStore::hiveFile(Hive::LocalMachine);
    const std::string old = testsupport::readFile(path);
    {
        // Limited to this block, so that only the write of "n" runs out of room.
        testsupport::FileSizeLimit disk(4096);
        EXPECT_EQ(key.setDword("n", 2), ERROR_WRITE_FAULT);
    }
    EXPECT_EQ(testsupport::readFile(path), old);
    std::string text;
    EXPECT_EQ(key.getString("Old", text), ERROR_SUCCESS);
    EXPECT_EQ(text, std::string(6000, 'o'));
    std::uint32_t number = 0;
    // The failed value must not linger in memory either, or readers would see something the file
    // does not hold.
    EXPECT_EQ(key.getDword("n", number), ERROR_FILE_NOT_FOUND);
    // The lock file stays beside the hive; a leftover temporary file would show up as a third
    // name.
    EXPECT_EQ(testsupport::fileNames(RegistryStore::directory()),
              (std::vector<std::string>{"HKEY_LOCAL_MACHINE.lock", "HKEY_LOCAL_MACHINE.reg"}));
}

// A hive kept elsewhere behind a link (a shared configuration folder) is written where the link
// points, with its permissions; the link stays.
TEST(RegistryKeyTest, AHiveThatIsALinkStaysOne)
{
    testsupport::TempDir elsewhere;
    const auto target = elsewhere.write("HKEY_CURRENT_USER.reg", "ZANDROLIX-REGISTRY 1\n");
    ::chmod(target.c_str(), 0640);
    // Nothing has been written to the store yet, so its folder must be made before the link can be
    // placed in it.
    std::filesystem::create_directories(RegistryStore::directory());
    std::filesystem::create_symlink(target, RegistryStore::hiveFile(Hive::CurrentUser));
    RegistryKey key;
    ASSERT_EQ(RegistryKey::create(Hive::CurrentUser, "Software", key), ERROR_SUCCESS);
    ASSERT_EQ(key.setDword("n", 7), ERROR_SUCCESS);
    // Renaming a new file over the link's own path would replace the link with a regular file and
    // fail here.
    EXPECT_TRUE(std::filesystem::is_symlink(RegistryStore::hiveFile(Hive::CurrentUser)));
    RegistryNode root;
    std::string error;
    // Reads the target, not the link, to show that the write arrived there.
    ASSERT_TRUE(RegistryStore::parse(testsupport::readFile(target), root, error)) << error;
    const RegistryNode* software = root.child("Software");
    ASSERT_NE(software, nullptr);
    ASSERT_NE(software->value("n"), nullptr);
    EXPECT_EQ(*software->value("n"), RegistryValue::number(7));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions, 0640 as set above.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(RegistryKeyTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kValuesPerWriter = 150;
    RegistryKey key;
    // Created before the fork so that both children inherit a handle to the same key.
    ASSERT_EQ(RegistryKey::create(Hive::LocalMachine, "SOFTWARE\\Shared", key), ERROR_SUCCESS);
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = ::fork();
        ASSERT_GE(writers[w], 0);
        // The child counts failures and reports them through its exit status. It leaves with
        // _exit, which skips the test framework and the cleanup that belong to the parent.
        if (writers[w] == 0) {
            int failures = 0;
            for (int i = 0; i < kValuesPerWriter; ++i) {
                RegistryKey mine;
                // The first pass creates the writer's own subkey and later passes find it, so key
                // creation competes with the value writes too.
                failures += RegistryKey::create(Hive::LocalMachine, "software\\shared\\w" + std::to_string(w), mine) != ERROR_SUCCESS;
                failures += key.setDword("w" + std::to_string(w) + "-" + std::to_string(i), static_cast<std::uint32_t>(i)) != ERROR_SUCCESS;
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<std::string> names;
    ASSERT_EQ(key.valueNames(names), ERROR_SUCCESS);
    // The names "w0-0" to "w1-149" are all different, so 2 * 150 = 300 must remain. A writer
    // saving over the other's change from a stale copy would leave fewer.
    EXPECT_EQ(names.size(), 2u * kValuesPerWriter);
    ASSERT_EQ(key.subKeyNames(names), ERROR_SUCCESS);
    EXPECT_EQ(names, (std::vector<std::string>{"w0", "w1"}));
}
