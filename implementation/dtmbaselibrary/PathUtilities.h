#pragma once
// Small path helpers of the framework. Paths use "/" as the folder separator.
#include "platform/com/BstrT.h"

// a + b when a ends with "/", else a + "/" + b.
_bstr_t CombineWithSlash(const _bstr_t& a, const _bstr_t& b);
// An empty directory counts as "./"; the file is joined with exactly one separator.
_bstr_t CombinePath(const _bstr_t& directory, const _bstr_t& file);

// The folder (ending with "/") of the binary that holds the given address: the DTM library passes
// an address of its own; null stands for the program. Empty when the binary cannot be found.
_bstr_t GetModuleDirectory(const void* addressInModule);
// The binary's file name without folder, cut at its last ".".
_bstr_t GetModuleNameWithoutExtension(const void* addressInModule);
