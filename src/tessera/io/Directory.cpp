/*
 * Fills an entry array from one system search. The first find call already yields an entry, so it
 * is appended before the loop asks for more.
 */
#include <tessera/io/Directory.h>

#include <platform/LastError.h>

namespace tessera::io {

namespace {

// Ends the search however the listing ends (growing the array may throw).
struct SearchCloser {
    platform::FindHandle search;
    ~SearchCloser() { platform::findClose(search); }
};

} // namespace

bool Directory::list(const String& text)
{
    pattern = text;
    entries.setSize(0);
    platform::FindData data;
    platform::FindHandle search = platform::findFirstFile(pattern.getText(), &data);
    if (!search)
        return platform::getLastError() == platform::ERROR_NO_MORE_FILES;
    SearchCloser closer{search};
    append(data);
    while (platform::findNextFile(search, &data))
        append(data);
    return true;
}

void Directory::append(const platform::FindData& data)
{
    // Grows by one default entry, then overwrites it: with 3 entries the count becomes 4 and index
    // 3 takes the record.
    entries.setSize(entries.getCount() + 1);
    entries[entries.getCount() - 1] = DirectoryNode(data);
}

} // namespace tessera::io
