/*
 * Lists a small folder through findFirstFile, findNextFile and findClose and checks names, order,
 * records and error codes. The list helper runs the whole search and gathers the outcome in a
 * Listing, which the tests compare with the files made in SetUp.
 */
#include <platform/Directory.h>
#include <platform/LastError.h>

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

using tessera::test::TempFolder;

using namespace tessera::platform;

namespace {

struct Listing {
    bool found = false;
    // Set when the search finds nothing to start with; endError is set when a search that did
    // start has ended.
    std::uint32_t firstError = 0;
    std::uint32_t endError = 0;
    // Sorted by name, which makes comparisons independent of the file system; order keeps the
    // sequence in which names arrived.
    std::map<std::string, FindData> records;
    std::vector<std::string> order;
};

Listing list(const std::string& pattern)
{
    Listing listing;
    FindData data;
    FindHandle handle = findFirstFile(pattern.c_str(), &data);
    if (!handle) {
        // Read at once, before another call can replace the code.
        listing.firstError = getLastError();
        return listing;
    }
    listing.found = true;
    // The first record is already filled by findFirstFile, so it is stored before asking for the
    // next.
    do {
        listing.records[data.fileName] = data;
        listing.order.push_back(data.fileName);
    } while (findNextFile(handle, &data));
    // Taken before findClose, which could change the last error.
    listing.endError = getLastError();
    EXPECT_TRUE(findClose(handle));
    return listing;
}

std::vector<std::string> names(const Listing& listing)
{
    std::vector<std::string> result;
    for (const auto& [name, data] : listing.records)
        result.push_back(name);
    return result;
}

class PlatformDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The five bytes are what the size check expects. The names are chosen so that the
        // wildcards tell them apart.
        folder.create("a.txt", "12345");
        folder.create("b.dat", "");
        folder.create("ab.txt", "x");
        std::filesystem::create_directory(folder.path("sub"));
    }
    TempFolder folder;
};

} // namespace

TEST_F(PlatformDirectory, StarListsEverythingWithDotsInSystemOrder)
{
    Listing listing = list(folder.path() + "/*");
    ASSERT_TRUE(listing.found);
    EXPECT_EQ(names(listing), (std::vector<std::string>{".", "..", "a.txt", "ab.txt", "b.dat", "sub"}));
    EXPECT_EQ(listing.endError, ERROR_NO_MORE_FILES);

    // directory_iterator leaves out the two dot entries, so they are removed from the listing
    // before the orders are compared.
    std::vector<std::string> systemOrder;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        systemOrder.push_back(entry.path().filename().string());
    std::vector<std::string> withoutDots;
    for (const std::string& name : listing.order) {
        if (name != "." && name != "..")
            withoutDots.push_back(name);
    }
    EXPECT_EQ(withoutDots, systemOrder) << "no sorting";
}

TEST_F(PlatformDirectory, RecordsCarryAttributesSizeAndTimes)
{
    Listing listing = list(folder.path() + "/*");
    EXPECT_EQ(listing.records["sub"].fileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(listing.records["."].fileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(listing.records[".."].fileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    // Looking up a missing name would add an entry, but references into a map stay valid.
    const FindData& file = listing.records["a.txt"];
    EXPECT_EQ(file.fileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(file.fileSizeLow, 5u);
    EXPECT_EQ(file.fileSizeHigh, 0u);
    // Joins the two halves into one 64-bit count of ticks.
    std::uint64_t written = (std::uint64_t(file.lastWriteTime.highDateTime) << 32) | file.lastWriteTime.lowDateTime;
    // 2020-01-01 in ticks since 1601: the folder was made just now.
    EXPECT_GT(written, 132223104000000000ull);
    EXPECT_NE(file.creationTime.highDateTime, 0u);
    EXPECT_EQ(file.alternateFileName[0], 0);
}

TEST_F(PlatformDirectory, WildcardsSelectNames)
{
    struct Case {
        const char* wildcard;
        std::vector<std::string> expected;
    };
    // A question mark stands for one character, so ab.txt fails ?.txt. The pattern *.* also
    // selects sub, which has no dot.
    const Case cases[] = {
        {"*.txt", {"a.txt", "ab.txt"}},
        {"?.txt", {"a.txt"}},
        {"a*", {"a.txt", "ab.txt"}},
        {"*b*", {"ab.txt", "b.dat", "sub"}},
        {"b.dat", {"b.dat"}},
        {".*", {".", ".."}},
        {"*.*", {".", "..", "a.txt", "ab.txt", "b.dat", "sub"}},
        {"s?b", {"sub"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(list(folder.path() + "/" + c.wildcard)), c.expected) << c.wildcard;
}

// An existing folder without a match and an unusable path give different codes. A file in the
// place of a folder counts as the latter.
TEST_F(PlatformDirectory, NothingMatchedAndMissingDirectoryHaveTheirCodes)
{
    Listing none = list(folder.path() + "/*.jpg");
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.firstError, ERROR_FILE_NOT_FOUND);

    Listing missing = list(folder.path() + "/nowhere/*");
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(missing.firstError, ERROR_PATH_NOT_FOUND);

    Listing throughFile = list(folder.path() + "/a.txt/*");
    EXPECT_EQ(throughFile.firstError, ERROR_PATH_NOT_FOUND);
}

TEST_F(PlatformDirectory, PatternWithoutSeparatorSearchesTheCurrentDirectory)
{
    // The current directory belongs to the whole process, so it is put back before the result is
    // checked.
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    Listing listing = list("*.dat");
    std::filesystem::current_path(previous);
    EXPECT_EQ(names(listing), std::vector<std::string>{"b.dat"});
}
