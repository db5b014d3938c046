/*
 * Keeps each hive in a text file and gives callers a tree of nodes built from it. read loads the
 * tree under a shared lock and shows it to a callback; update loads it under an exclusive lock,
 * lets the callback change it and saves it if the callback succeeds and asks for that. The lock is
 * taken before loading and held through the save, so one writer cannot overwrite another's change
 * with an older tree. serialise writes a header line, then a line for each key followed by the
 * key's values, and parse rebuilds the tree from these lines. The tree is built anew for every
 * call, so pointers into it must not outlive the callback.
 */
#include "platform/win32/RegistryStore.h"

#include "platform/vcl/AtomicFile.h"
#include "platform/win32/UniqueFd.h"
#include "platform/win32/Win32Error.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace win32 {

namespace {

// The first line of a hive must equal this text exactly, so changing it makes existing hives count
// as damaged.
constexpr std::string_view kHeader = "ZANDROLIX-REGISTRY 1";
// A hive larger than this is not one of ours; refuse it rather than read it into memory.
constexpr std::size_t kMaxHiveBytes = 64u * 1024u * 1024u;
// A writer holds the lock for one read-modify-write; a lock held longer than this belongs to a
// stuck process, and waiting on would hang the caller.
constexpr auto kLockWait = std::chrono::seconds(10);

// Folds ASCII letters only, whatever the locale. Bytes of 0x80 and above stay as they are, so
// accented letters in UTF-8 that differ in case are different names.
char foldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Sorts by the same folding that equalsIgnoringCase uses; the two must agree, or addChild would
// misplace keys. Comparing as unsigned puts bytes from 0x80 up after ASCII.
bool lessIgnoringCase(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return static_cast<unsigned char>(foldCase(x)) < static_cast<unsigned char>(foldCase(y)); });
}

// Fields are written with every byte that could split a line or a field (and '%' and '\') as %XX,
// behind a ':' so that an empty field is still a field.
std::string encodeField(std::string_view raw)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out = ":";
    // The byte has to be unsigned: as a signed char, 0x80 and above would be negative, pass the
    // `<= 0x20` test and index `hex` below its start. "a b" becomes ":a%20b", the space 0x20
    // giving the digits 2 and 0.
    for (unsigned char c : raw) {
        if (c <= 0x20 || c == 0x7F || c == '%' || c == '\\') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Takes both cases, since encodeField writes capitals while toHex and the dword format write small
// letters. -1 means no digit.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reverses encodeField. The leading ':' is required, and on failure `out` may hold the part
// decoded so far.
bool decodeField(std::string_view field, std::string& out)
{
    out.clear();
    if (field.empty() || field[0] != ':')
        return false;
    for (std::size_t i = 1; i < field.size(); ++i) {
        if (field[i] != '%') {
            out += field[i];
            continue;
        }
        // An escape needs two characters after the '%'. In ":%41" the '%' is at 1 and the size is
        // 4, so 3 is still inside and 4 * 16 + 1 = 65 gives 'A'; ":%4" is refused.
        if (i + 2 >= field.size())
            return false;
        const int high = hexDigit(field[i + 1]);
        const int low = hexDigit(field[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// Always returns at least one field, so callers may read fields[0]. Two spaces in a row give an
// empty field, which decodeField then refuses. The views point into `line`.
std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t end = line.find(' ', start);
        if (end == std::string_view::npos) {
            fields.push_back(line.substr(start));
            break;
        }
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

std::string toHex(const std::vector<std::uint8_t>& bytes)
{
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 0x0F];
    }
    return out;
}

bool fromHex(std::string_view text, std::vector<std::uint8_t>& out)
{
    // Two digits make one byte, so an odd length means that a digit was lost or added.
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return true;
}

// Writes a key's values before its subkeys, because parse assigns a value line to the latest key
// line above it. A key without values still gets its line and so survives a save and a load.
void serialiseNode(const RegistryNode& node, const std::string& path, std::string& out)
{
    out += "key ";
    out += path.empty() ? std::string(":") : path;
    out += '\n';
    for (const auto& [name, value] : node.values) {
        switch (value.type) {
        case RegistryType::String:
            out += "sz " + encodeField(name) + ' ' + encodeField(value.text) + '\n';
            break;
        case RegistryType::Dword: {
            char number[16];
            // Always eight digits, as parse demands: 255 is written as 000000ff.
            std::snprintf(number, sizeof number, "%08x", static_cast<unsigned>(value.dword));
            out += "dword " + encodeField(name) + " :" + number + '\n';
            break;
        }
        case RegistryType::Binary:
            out += "binary " + encodeField(name) + " :" + toHex(value.bytes) + '\n';
            break;
        }
    }
    for (const RegistryNode& child : node.children) {
        // substr(1) drops the ':' of the deeper name, so a path has just one at its start, as in
        // ":A\B". A '\' inside a name is written as %5C and cannot be taken for a separator.
        std::string childPath = path.empty() ? encodeField(child.name) : path + "\\" + encodeField(child.name).substr(1);
        serialiseNode(child, childPath, out);
    }
}


// Tries without blocking, once a millisecond, because a blocking flock could not be given a time
// limit. The lock belongs to this opening of the file: a callback that updates the hive it was
// called for opens the file again, waits for its own caller and gets ERROR_SEM_TIMEOUT.
std::uint32_t lockHive(const UniqueFd& lockFile, int operation)
{
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    while (::flock(lockFile.get(), operation | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return errorFromErrno(errno);
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "registry: the store is locked by another process for too long\n");
            return ERROR_SEM_TIMEOUT;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ERROR_SUCCESS;
}

std::uint32_t loadHive(const std::filesystem::path& file, RegistryNode& root)
{
    root = RegistryNode{};
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    // A hive without a file is an empty hive, not an error.
    if (fd.get() < 0)
        return errno == ENOENT ? ERROR_SUCCESS : errorFromErrno(errno);
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ERROR_READ_FAULT;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        // Checked after each block, so the text never exceeds the limit by more than one buffer.
        if (text.size() > kMaxHiveBytes) {
            std::fprintf(stderr, "registry: %s is too large to be a hive\n", file.c_str());
            return ERROR_BADDB;
        }
    }
    std::string error;
    // After a failed parse `root` may be half filled. read and update return on this error before
    // using it, which is how a damaged file escapes being overwritten.
    if (!RegistryStore::parse(text, root, error)) {
        std::fprintf(stderr, "registry: %s is damaged (%s); it is left as it is\n", file.c_str(), error.c_str());
        return ERROR_BADDB;
    }
    return ERROR_SUCCESS;
}

// Called with the hive's lock held. A new hive is its owner's only, as the store's folder is.
std::uint32_t saveHive(const std::filesystem::path& file, const RegistryNode& root)
{
    std::string reason;
    if (!vcl::WriteFileAtomically(file, RegistryStore::serialise(root), &reason, vcl::NewFile::OwnerOnly)) {
        // Copied at once, because fprintf may change errno.
        const int cause = errno;
        std::fprintf(stderr, "registry: %s\n", reason.c_str());
        return errorFromErrno(cause);
    }
    return ERROR_SUCCESS;
}

} // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters from `b` as `a`
    // has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return foldCase(x) == foldCase(y); });
}

RegistryNode* RegistryNode::child(std::string_view childName)
{
    for (RegistryNode& c : children)
        if (equalsIgnoringCase(c.name, childName))
            return &c;
    return nullptr;
}

const RegistryNode* RegistryNode::child(std::string_view childName) const
{
    // The cast is harmless because the other overload only searches and changes nothing.
    return const_cast<RegistryNode*>(this)->child(childName);
}

// Returns the present child, with its old spelling, when the name differs in case only. Otherwise
// the new key goes to its sorted place: "Beta" lands between "alpha" and "Gamma". Use the
// reference only until `children` changes again.
RegistryNode& RegistryNode::addChild(std::string_view childName)
{
    if (RegistryNode* existing = child(childName))
        return *existing;
    auto at = std::lower_bound(children.begin(), children.end(), childName,
        [](const RegistryNode& node, std::string_view name) { return lessIgnoringCase(node.name, name); });
    RegistryNode node;
    node.name = std::string(childName);
    return *children.insert(at, std::move(node));
}

bool RegistryNode::removeChild(std::string_view childName)
{
    auto it = std::find_if(children.begin(), children.end(), [&](const RegistryNode& c) { return equalsIgnoringCase(c.name, childName); });
    if (it == children.end())
        return false;
    children.erase(it);
    return true;
}

const RegistryValue* RegistryNode::value(std::string_view valueName) const
{
    for (const auto& [name, v] : values)
        if (equalsIgnoringCase(name, valueName))
            return &v;
    return nullptr;
}

// An existing value keeps its place and the spelling of its name. A value that was removed and set
// again goes to the end.
void RegistryNode::setValue(std::string_view valueName, const RegistryValue& v)
{
    for (auto& [name, existing] : values) {
        if (equalsIgnoringCase(name, valueName)) {
            existing = v;
            return;
        }
    }
    values.emplace_back(std::string(valueName), v);
}

bool RegistryNode::removeValue(std::string_view valueName)
{
    auto it = std::find_if(values.begin(), values.end(), [&](const auto& entry) { return equalsIgnoringCase(entry.first, valueName); });
    if (it == values.end())
        return false;
    values.erase(it);
    return true;
}

// The first usable setting wins. A relative XDG_CONFIG_HOME is passed over, while the first
// variable is taken as it is. With just HOME=/home/u the result is /home/u/.config/zandrolix. The
// environment is read on each call, so a change to it moves the store at once.
std::filesystem::path RegistryStore::directory()
{
    if (const char* dir = std::getenv("ZANDROLIX_REGISTRY_DIR"); dir && *dir)
        return dir;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::filesystem::path(config) / "zandrolix";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/") / ".config" / "zandrolix";
}

// The names are also the file names of the hives and their locks, so changing one would leave the
// existing file unread.
const char* RegistryStore::hiveName(Hive hive)
{
    switch (hive) {
    case Hive::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case Hive::CurrentUser: return "HKEY_CURRENT_USER";
    case Hive::ClassesRoot: return "HKEY_CLASSES_ROOT";
    }
    return "HKEY_UNKNOWN";
}

std::filesystem::path RegistryStore::hiveFile(Hive hive)
{
    return directory() / (std::string(hiveName(hive)) + ".reg");
}

std::uint32_t RegistryStore::read(Hive hive, const std::function<std::uint32_t(const RegistryNode&)>& reader)
{
    const std::filesystem::path file = hiveFile(hive);
    std::filesystem::path lockPath = directory() / (std::string(hiveName(hive)) + ".lock");
    RegistryNode root;
    // The lock has a file of its own, so it can be held before the hive exists. O_CLOEXEC keeps
    // programs started meanwhile from inheriting the descriptor, and with it the lock.
    UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.get() < 0) {
        // A store that was never written has no folder yet: every hive is empty.
        if (errno != ENOENT)
            return errorFromErrno(errno);
        return reader(root);
    }
    if (const std::uint32_t locked = lockHive(lock, LOCK_SH); locked != ERROR_SUCCESS)
        return locked;
    if (const std::uint32_t loaded = loadHive(file, root); loaded != ERROR_SUCCESS)
        return loaded;
    return reader(root);
}

std::uint32_t RegistryStore::update(Hive hive, const std::function<std::uint32_t(RegistryNode& root, bool& changed)>& change)
{
    const std::filesystem::path dir = directory();
    std::error_code error;
    // The folder has to exist before the lock file can be created in it. Its permissions are set
    // just when it is made here; those of an existing folder are left alone.
    if (!std::filesystem::is_directory(dir, error)) {
        std::filesystem::create_directories(dir, error);
        if (error)
            return errorFromErrno(error.value());
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, error);
    }
    std::filesystem::path lockPath = dir / (std::string(hiveName(hive)) + ".lock");
    UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.get() < 0)
        return errorFromErrno(errno);
    if (const std::uint32_t locked = lockHive(lock, LOCK_EX); locked != ERROR_SUCCESS)
        return locked;
    RegistryNode root;
    const std::filesystem::path file = hiveFile(hive);
    // Loading must follow the locking: if two writers loaded the same tree first, the later save
    // would drop the earlier change.
    if (const std::uint32_t loaded = loadHive(file, root); loaded != ERROR_SUCCESS)
        return loaded;
    bool changed = false;
    const std::uint32_t result = change(root, changed);
    // An error from `change` wins over `changed`, so a half-done change is never written.
    if (result != ERROR_SUCCESS || !changed)
        return result;
    return saveHive(file, root);
}

std::string RegistryStore::serialise(const RegistryNode& root)
{
    std::string out(kHeader);
    out += '\n';
    serialiseNode(root, std::string(), out);
    return out;
}

// Empty text gives an empty hive. On failure `error` names the reason and `root` may be partly
// filled.
bool RegistryStore::parse(std::string_view text, RegistryNode& root, std::string& error)
{
    root = RegistryNode{};
    RegistryNode* current = nullptr;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    bool sawHeader = false;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline.
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!sawHeader) {
            if (line != kHeader) {
                error = "not a registry file";
                return false;
            }
            sawHeader = true;
            continue;
        }
        if (line.empty())
            continue;
        const auto fail = [&](const char* reason) {
            error = std::string(reason) + " on line " + std::to_string(lineNumber);
            return false;
        };
        const std::vector<std::string_view> fields = splitFields(line);
        if (fields[0] == "key") {
            if (fields.size() != 2)
                return fail("bad key line");
            // Each key line starts again from the root, and addChild makes the levels not seen
            // yet, so a key may appear without a line for its parent. The path ":" has no names
            // and selects the root.
            current = &root;
            std::string_view path = fields[1];
            if (path.empty() || path[0] != ':')
                return fail("bad key path");
            path.remove_prefix(1);
            while (!path.empty()) {
                // Split before decoding, so that %5C inside a name does not act as a separator.
                // The ':' is put back because decodeField insists on it.
                const std::size_t cut = path.find('\\');
                std::string name;
                if (!decodeField(std::string(":") + std::string(path.substr(0, cut)), name) || name.empty())
                    return fail("bad key name");
                current = &current->addChild(name);
                path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
            }
            continue;
        }
        // Values need a key line above them to belong to.
        if (!current)
            return fail("value outside a key");
        if (fields.size() != 3)
            return fail("bad value line");
        std::string name;
        std::string data;
        if (!decodeField(fields[1], name) || !decodeField(fields[2], data))
            return fail("bad value field");
        if (fields[0] == "sz") {
            current->setValue(name, RegistryValue::string(data));
        } else if (fields[0] == "dword") {
            // Eight hex digits fill exactly 32 bits, so the sum below cannot overflow. For
            // 000000ff the last two steps give 15 and 15 * 16 + 15 = 255.
            if (data.size() != 8)
                return fail("bad number");
            std::uint32_t number = 0;
            for (char c : data) {
                const int digit = hexDigit(c);
                if (digit < 0)
                    return fail("bad number");
                number = number * 16 + static_cast<std::uint32_t>(digit);
            }
            current->setValue(name, RegistryValue::number(number));
        } else if (fields[0] == "binary") {
            std::vector<std::uint8_t> bytes;
            if (!fromHex(data, bytes))
                return fail("bad binary data");
            current->setValue(name, RegistryValue::binary(std::move(bytes)));
        } else {
            return fail("unknown line");
        }
    }
    if (!sawHeader && !text.empty()) {
        error = "not a registry file";
        return false;
    }
    return true;
}

} // namespace win32
