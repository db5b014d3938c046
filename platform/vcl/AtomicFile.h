#pragma once
// Replaces a file's content all at once: the bytes go to a temporary file beside it, which is flushed
// to disk and then renamed over the file, so a reader (or a crash) sees the old content or the new one,
// never half of it. The file keeps its permissions; a new one is created readable by its owner only.
#include <filesystem>
#include <span>
#include <string>

namespace vcl {

// False (with the reason in `error` when given) when the file could not be written; the old file then
// stays as it was and no temporary file is left behind.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const char> bytes, std::string* error = nullptr);

} // namespace vcl
