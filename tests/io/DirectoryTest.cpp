/*
 * Lists a small temporary folder through wildcard patterns and checks which entries a Directory
 * then holds. The fixture builds the same tree before each test, and the helpers turn a listing
 * into a set of names or look up one node. A Directory can be listed repeatedly: every call
 * replaces the entries of the one before, even when it finds nothing and answers false.
 */
#include <tessera/io/Directory.h>
#include <tessera/io/DirectoryNode.h>

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

using tessera::test::TempFolder;

using namespace tessera;
using namespace tessera::io;

namespace {

// A set makes the comparison independent of listing order. It also hides duplicates, so a test
// that cares about them checks getCount() too.
std::set<std::string> namesOf(const Directory& directory)
{
    std::set<std::string> names;
    for (std::uint32_t i = 0; i < directory.getCount(); ++i)
        names.insert(directory.getEntry(i).getName().getText());
    return names;
}

// Answers a pointer to the listed node itself, not a copy, so use it before the directory is
// listed again. It is null when no name matches.
const DirectoryNode* find(const Directory& directory, const std::string& name)
{
    for (const DirectoryNode& node : directory.getEntries()) {
        if (name == node.getName().getText())
            return &node;
    }
    return nullptr;
}

class DirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.create("font.ttf", "0123456789");
        folder.create("notes.txt", "");
        std::filesystem::create_directory(folder.path("sub"));
        // Needs "sub" to exist first. Its name matches "*.txt", so it would turn up if listing
        // went into subdirectories.
        folder.create("sub/inner.txt", "not listed");
    }
    String pattern(const char* wildcard) const { return String((folder.path() + "/" + wildcard).c_str()); }
    TempFolder folder;
};

} // namespace

TEST_F(DirectoryTest, NewDirectoryIsEmpty)
{
    Directory directory;
    EXPECT_EQ(directory.getCount(), 0u);
    EXPECT_EQ(directory.getName().getLength(), 0u);
    EXPECT_STREQ(directory.getClassName().getText(), "Object:Directory");
}

TEST_F(DirectoryTest, ListsFilesSubdirectoriesAndDots)
{
    Directory directory;
    EXPECT_TRUE(directory.list(pattern("*")));
    EXPECT_EQ(namesOf(directory), (std::set<std::string>{".", "..", "font.ttf", "notes.txt", "sub"}));
    EXPECT_EQ(directory.getCount(), 5u);
    EXPECT_TRUE(directory.getName() == pattern("*"));

    const DirectoryNode* sub = find(directory, "sub");
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->getAttributes() & DirectoryNode::FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(find(directory, "..")->isDirectory());
    const DirectoryNode* font = find(directory, "font.ttf");
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->getAttributes() & DirectoryNode::FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(font->getSize(), 10u);
    EXPECT_GT(font->getModificationTime().getValue(), 0u);
    EXPECT_STREQ(font->getClassName().getText(), "Object:DirectoryNode");
}

TEST_F(DirectoryTest, SecondListDiscardsTheFirst)
{
    Directory directory;
    EXPECT_TRUE(directory.list(pattern("*")));
    EXPECT_TRUE(directory.list(pattern("*.txt")));
    EXPECT_EQ(namesOf(directory), std::set<std::string>{"notes.txt"});
    // A failed listing must also drop the entry found just before.
    EXPECT_FALSE(directory.list(pattern("*.jpg")));
    EXPECT_EQ(directory.getCount(), 0u);
}

TEST_F(DirectoryTest, NothingMatchedAnswersFalseWithNoEntries)
{
    Directory directory;
    EXPECT_FALSE(directory.list(pattern("*.dds")));
    EXPECT_EQ(directory.getCount(), 0u);
    // The pattern is kept as the name even though nothing matched it.
    EXPECT_TRUE(directory.getName() == pattern("*.dds"));
}

TEST_F(DirectoryTest, MissingDirectoryAnswersFalse)
{
    Directory directory;
    // Fills the directory first, so the count of 0 below shows that the failure cleared it.
    EXPECT_TRUE(directory.list(pattern("*")));
    EXPECT_FALSE(directory.list(String((folder.path() + "/nowhere/*").c_str())));
    EXPECT_EQ(directory.getCount(), 0u);
}

TEST_F(DirectoryTest, NodesCopyTheirWholeRecord)
{
    Directory directory;
    ASSERT_TRUE(directory.list(pattern("font.ttf")));
    DirectoryNode copy(directory.getEntry(0));
    // Compares the raw bytes of the record, so fields without a getter are covered as well.
    EXPECT_EQ(std::memcmp(&copy.getFindData(), &directory.getEntry(0).getFindData(), sizeof(platform::FindData)), 0);
    // The copy starts a reference count of its own.
    EXPECT_EQ(copy.getReferenceCount(), 1);

    DirectoryNode empty;
    EXPECT_EQ(empty.getName().getLength(), 0u);
    EXPECT_EQ(empty.getAttributes(), 0u);
    EXPECT_EQ(empty.getSize(), 0u);
}
