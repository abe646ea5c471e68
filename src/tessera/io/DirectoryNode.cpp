/*
 * Wraps one system find record as a value: it is copied as raw bytes, and the getters decode
 * names, sizes and times from it on demand.
 */
#include <tessera/io/DirectoryNode.h>

#include <cstring>

namespace tessera::io {

namespace {

std::uint64_t ticksOf(const platform::FindFileTime& time)
{
    // The system splits the 64-bit time into two halves; widening before the shift keeps the high
    // bits.
    return (std::uint64_t(time.highDateTime) << 32) | time.lowDateTime;
}

} // namespace

DirectoryNode::DirectoryNode()
{
    std::memset(&record, 0, sizeof record);
}

DirectoryNode::DirectoryNode(const platform::FindData& data)
{
    std::memcpy(&record, &data, sizeof record);
}

// The Object base is built afresh; only the record comes from the other node.
DirectoryNode::DirectoryNode(const DirectoryNode& other) : Object()
{
    std::memcpy(&record, &other.record, sizeof record);
}

DirectoryNode& DirectoryNode::operator=(const DirectoryNode& other)
{
    // memmove, unlike memcpy, allows the overlap of a self-assignment.
    std::memmove(&record, &other.record, sizeof record);
    return *this;
}

String DirectoryNode::getName() const
{
    // The record's name is terminated by the system; the last byte is forced to 0 all the same.
    char name[sizeof record.fileName];
    std::memcpy(name, record.fileName, sizeof name);
    name[sizeof name - 1] = 0;
    return String(name);
}

std::uint64_t DirectoryNode::getSize() const
{
    // High 1 and low 5 give 4294967296 + 5 = 4294967301 bytes.
    return (std::uint64_t(record.fileSizeHigh) << 32) | record.fileSizeLow;
}

system::Timestamp DirectoryNode::getCreationTime() const
{
    return system::Timestamp(ticksOf(record.creationTime));
}

system::Timestamp DirectoryNode::getAccessTime() const
{
    return system::Timestamp(ticksOf(record.lastAccessTime));
}

system::Timestamp DirectoryNode::getModificationTime() const
{
    return system::Timestamp(ticksOf(record.lastWriteTime));
}

} // namespace tessera::io
