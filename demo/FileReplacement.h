#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessera::demo {

// Writes size bytes as the file at path without ever leaving a part of them there: they go to a new
// temporary file beside it ("<path>.<random>.tmp"), which takes the name only once every byte is written
// and on the device. On any failure (a full disk, a file size limit, a folder that cannot be written, a
// folder of that name) the temporary file is removed, an earlier file at path is left as it was, and the
// answer is false.
bool writeFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size);

} // namespace tessera::demo
