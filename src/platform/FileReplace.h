#pragma once

#include <platform/Handles.h>

// Putting a finished file in the place of another, so that readers of that name see either the old file
// whole or the new one whole, never part of one.
namespace tessera::platform {

// Renames the file from to the name to, replacing a file of that name in one step, after writing from's
// data through to the device. Both names are in the system's narrow encoding, as the C library's file
// functions take them, and should be in one folder. On failure the last error is set and both files are
// as they were.
BOOL replaceFile(const char* from, const char* to);

} // namespace tessera::platform
