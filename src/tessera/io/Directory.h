#pragma once

#include <tessera/container/Array.h>
#include <tessera/io/DirectoryNode.h>
#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <cstdint>

namespace tessera::io {

// The entries of a directory that match a pattern, as the system lists them: a directory, "/" and a
// wildcard name ("*", "?"). Nothing is filtered or sorted: "." and ".." and subdirectories come back when
// they match; callers filter by the attribute word.
class Directory : public Object {
    TESSERA_CLASS(Object, "Directory")

public:
    Directory() = default;
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    // Replaces the entries with those matching the pattern. False, with no entries, when the directory is
    // missing or nothing matches.
    bool list(const String& pattern);

    // The pattern of the last listing.
    String getName() const override { return pattern; }

    // The entries of the last listing, in the order the system gave them.
    const Array<DirectoryNode>& getEntries() const { return entries; }
    // Entries of the last listing.
    std::uint32_t getCount() const { return entries.getCount(); }
    // Entry index; not checked.
    const DirectoryNode& getEntry(std::uint32_t index) const { return entries[index]; }
    // Entry index; not checked.
    const DirectoryNode& operator[](std::uint32_t index) const { return entries[index]; }

private:
    void append(const platform::FindData& data);

    String pattern;
    Array<DirectoryNode> entries;
};

} // namespace tessera::io
