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
    static constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = platform::FILE_ATTRIBUTE_DIRECTORY;

    DirectoryNode();
    explicit DirectoryNode(const platform::FindData& data);
    DirectoryNode(const DirectoryNode& other);
    DirectoryNode& operator=(const DirectoryNode& other);

    // The entry's file name.
    String getName() const override;

    std::uint32_t getAttributes() const { return record.fileAttributes; }
    bool isDirectory() const { return (record.fileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    std::uint64_t getSize() const;
    system::Timestamp getCreationTime() const;
    system::Timestamp getAccessTime() const;
    system::Timestamp getModificationTime() const;
    const platform::FindData& getFindData() const { return record; }

private:
    platform::FindData record;
};

} // namespace tessera::io
