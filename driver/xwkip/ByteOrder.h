#pragma once
// The tree's bounds-checked byte reader and writer (platform/win32/ByteReader.h), under the names the
// frame code of this namespace uses.
#include "platform/win32/ByteReader.h"

namespace xwkip {

using win32::readU8;
using win32::readU16le;
using win32::readU16be;
using win32::readU32le;
using win32::readU32be;
using win32::writeU16le;
using win32::writeU16be;
using win32::writeU32le;
using win32::writeU32be;

} // namespace xwkip
