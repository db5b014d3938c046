#pragma once
// Replaces a file's content all at once: the bytes go to a temporary file beside it, which is flushed
// to disk and then renamed over the file, so a reader (or a crash, or a disk that fills up) sees the old
// content or the new one, never half of it. Every program that replaces a whole file writes it here.
// The file keeps its permissions (and its owner, where the process may set it). A link stays a link:
// the file at the end of its chain of links is replaced, or made when it does not exist yet. A save
// killed before its rename leaves its temporary file ("<name>.XXXXXX"); the next save of the same
// file removes it.
#include <filesystem>
#include <span>
#include <string>

namespace vcl {

// Who may read a file that does not exist yet.
enum class NewFile {
    OwnerOnly, // settings and stores that may hold stored passwords
    Ordinary,  // documents and logs the user saves: as any program creates them, under the umask
};

// False (with the reason in `error` when given, and its cause in errno) when the file could not be
// written; the old file then stays as it was and no temporary file is left behind.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const char> bytes, std::string* error = nullptr,
                         NewFile newFile = NewFile::OwnerOnly);

// Replaces `to` with a copy of the file `from` as WriteFileAtomically replaces a file. A new file gets
// the permissions of `from` under the umask, as cp makes it (an installed library stays executable).
// False with the reason ("cannot read <from>: ..." or the writer's) when it cannot.
bool CopyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error = nullptr);

} // namespace vcl
