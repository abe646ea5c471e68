/*
 * Checks the process-wide standard streams: their class chains, their identity, whole-buffer
 * writes, and reading and skipping on input. The input tests use freopen to point the C stdin at a
 * temporary file, which changes it for the whole process, so whatever runs later in the same
 * process no longer reads the original input.
 */
#include <tessera/system/System.h>

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace tessera::system;

TEST(System, StandardStreamsKeepTheirBaseChains)
{
    EXPECT_STREQ(System::in().getClassName().getText(), "Object:Stream:InputStream");
    EXPECT_STREQ(System::out().getClassName().getText(), "Object:Stream:OutputStream");
    EXPECT_STREQ(System::err().getClassName().getText(), "Object:Stream:OutputStream");
}

TEST(System, EachStreamIsOneProcessWideObject)
{
    EXPECT_EQ(&System::in(), &System::in());
    EXPECT_EQ(&System::out(), &System::out());
    EXPECT_EQ(&System::err(), &System::err());
}

TEST(System, StandardInputAnswers)
{
    EXPECT_EQ(System::in().available(), 1u);
    EXPECT_FALSE(System::in().close());
    EXPECT_FALSE(System::out().close());
    EXPECT_FALSE(System::err().close());
}

TEST(System, OutputAndErrorWriteWholeBuffers)
{
    // The counts cover the text and its newline without the terminating null: 21 + 1 here, 20 + 1
    // for the error stream.
    EXPECT_EQ(System::out().write("standard output works\n", 22), 22u);
    EXPECT_TRUE(System::out().flush());
    EXPECT_EQ(System::err().write("standard error works\n", 21), 21u);
    EXPECT_TRUE(System::err().flush());
}

TEST(System, InputReadsWhatThereIsAndSkipsWhereItCan)
{
    tessera::test::TempFolder folder("tessera-stdin");
    const std::string name = folder.create("input", "0123456789");
    ASSERT_NE(std::freopen(name.c_str(), "rb", stdin), nullptr);

    char buffer[16] = {};
    EXPECT_EQ(System::in().read(buffer, 4), 4u);
    // The ten digits are used up in order: the read takes 0123, the skip passes 45, the next read
    // asks for 16 and gets the remaining 6789, and the last finds nothing.
    EXPECT_EQ(System::in().skip(2), 2u);
    EXPECT_EQ(System::in().read(buffer, 16), 4u) << "the short tail is not thrown away";
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(System::in().read(buffer, 16), 0u);
#ifdef _WIN32
    // Windows removes no file that is still open: the folder goes at the end.
    std::freopen("NUL", "rb", stdin);
#endif
}

// A skip beyond what a 32-bit long holds still moves the whole way (past the end here, where reads find nothing).
TEST(System, InputSkipsMoreThanTwoGigabytes)
{
    tessera::test::TempFolder folder("tessera-stdin");
    const std::string name = folder.create("input", "0123456789");
    ASSERT_NE(std::freopen(name.c_str(), "rb", stdin), nullptr);
    // 0xC0000000 is 3221225472, above the 2147483647 that a signed 32-bit offset can hold.
    EXPECT_EQ(System::in().skip(0xC0000000u), 0xC0000000u);
    char buffer[4];
    EXPECT_EQ(System::in().read(buffer, 4), 0u);
#ifdef _WIN32
    std::freopen("NUL", "rb", stdin);
#endif
}
