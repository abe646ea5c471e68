#pragma once

#include <tessera/object/Object.h>
#include <tessera/system/Timestamp.h>
#include <tessera/types/String.h>

#include <platform/Directory.h>

#include <cstdint>

namespace tessera::io {

// One entry of a directory listing: the system's complete find record, kept byte for byte. Nodes live by
// value in an Array and survive being moved as bytes.
class DirectoryNode : public Object {
    TESSERA_CLASS(Object, "DirectoryNode")

public:
    // The attribute bit of directories.
    static constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = platform::FILE_ATTRIBUTE_DIRECTORY;

    DirectoryNode();
    // An entry holding a copy of the find record.
    explicit DirectoryNode(const platform::FindData& data);
    // A copy of the record.
    DirectoryNode(const DirectoryNode& other);
    // Copies the record.
    DirectoryNode& operator=(const DirectoryNode& other);

    // The entry's file name.
    String getName() const override;

    // The system's attribute bits.
    std::uint32_t getAttributes() const { return record.fileAttributes; }
    // Whether the entry is a directory.
    bool isDirectory() const { return (record.fileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    // The size in bytes.
    std::uint64_t getSize() const;
    // When the entry was created.
    system::Timestamp getCreationTime() const;
    // When the entry was last used.
    system::Timestamp getAccessTime() const;
    // When the entry was last written.
    system::Timestamp getModificationTime() const;
    // The system's find record, as it came.
    const platform::FindData& getFindData() const { return record; }

private:
    platform::FindData record;
};

} // namespace tessera::io
