/*
 * Checks how a string sizes, reuses and drops its buffer, along with joining, comparing, lower
 * case and the length limit. Capacity and the address returned by getText show whether a buffer
 * was kept or replaced. Empty strings hold no buffer, however they came about.
 */
#include <tessera/object/Exception.h>
#include <tessera/types/String.h>

#include <gtest/gtest.h>

#include <string>

using namespace tessera;

TEST(StringTest, CapacityPolicy)
{
    struct Case {
        std::uint32_t length, capacity;
    };
    // Capacities include the terminating zero and start at 64. Beyond that they round up to a
    // quarter of the power of two at or below the length: 100 + 1 becomes 112, a multiple of 16,
    // and 1024 + 1 becomes 1280, a multiple of 256.
    for (Case c : {Case{1, 64}, {63, 64}, {64, 80}, {100, 112}, {127, 128}, {128, 160}, {1000, 1024}, {1024, 1280}}) {
        String s(std::string(c.length, 'a').c_str());
        EXPECT_EQ(s.getCapacity(), c.capacity) << c.length;
        EXPECT_EQ(s.getLength(), c.length);
        EXPECT_EQ(String::capacityFor(c.length), c.capacity);
    }
}

TEST(StringTest, EmptyStringsHoldNoBuffer)
{
    String s("");
    EXPECT_EQ(s.getCapacity(), 0u);
    EXPECT_EQ(s.getLength(), 0u);
    EXPECT_STREQ(s.getText(), "");
    String t("abc");
    // Assigning empty text gives the buffer up instead of keeping it for reuse, and assigning an
    // empty String below does the same.
    t = "";
    EXPECT_EQ(t.getCapacity(), 0u);
    t = "abc";
    t = String();
    EXPECT_EQ(t.getCapacity(), 0u);
}

TEST(StringTest, AssignmentReusesTheBufferWhenItFits)
{
    String s("0123456789");
    const char* buffer = s.getText();
    s = String("abcdefghij");
    EXPECT_EQ(s.getText(), buffer);
    EXPECT_EQ(s.getCapacity(), 64u);
    // 70 characters and the terminating zero do not fit in 64, so this assignment needs a larger
    // buffer.
    s = std::string(70, 'x').c_str();
    EXPECT_EQ(s.getCapacity(), 80u);
    EXPECT_EQ(s.getLength(), 70u);
    s = s;
    EXPECT_EQ(s.getLength(), 70u);
}

TEST(StringTest, Append)
{
    String s;
    s.append("");
    EXPECT_EQ(s.getCapacity(), 0u);
    s.append("abc");
    EXPECT_EQ(s.getCapacity(), 64u);
    EXPECT_EQ(s, "abc");
    const char* buffer = s.getText();
    s.append(std::string(60, 'd').c_str()); // 63 < 64: stays in place
    EXPECT_EQ(s.getText(), buffer);
    s.append("e"); // 64: a new buffer of 80
    EXPECT_EQ(s.getCapacity(), 80u);
    EXPECT_EQ(s.getLength(), 64u);
    EXPECT_EQ(std::string(s.getText()), "abc" + std::string(60, 'd') + "e");
}

TEST(StringTest, ConcatenationEqualityAndLowerCase)
{
    String a("Object");
    EXPECT_EQ(a + ":String", "Object:String");
    EXPECT_EQ(a + String(":X"), "Object:X");
    EXPECT_EQ(String() + String(), "");
    EXPECT_EQ((String() + String()).getCapacity(), 0u);
    EXPECT_EQ(a + "", "Object");
    EXPECT_TRUE(String("abc") == String("abc"));
    EXPECT_FALSE(String("abc") == String("ABC"));
    EXPECT_TRUE(String() == String(""));
    EXPECT_FALSE(String("abc") == String("abcd"));
    // Only A to Z change. The bracket directly follows Z in ASCII and so tests the end of the
    // range, and the two bytes above 127 must pass through untouched.
    String mixed("AbZ09-[\xC4\xE9]az");
    EXPECT_EQ(mixed.toLowerCase(), "abz09-[\xC4\xE9]az");
}

TEST(StringTest, RefusesLengthsOf2To29)
{
    std::string big(String::maximumLength, 'a');
    String s(big.c_str());
    EXPECT_EQ(s.getLength(), String::maximumLength);
    EXPECT_THROW(s.append("b"), Exception);
    // A refused append leaves the string as it was.
    EXPECT_EQ(s.getLength(), String::maximumLength);
    EXPECT_THROW(s + "b", Exception);
    EXPECT_THROW(s + String("b"), Exception);
    // One character more than the maximum, so construction must refuse it just as append and + do.
    big.push_back('a');
    EXPECT_THROW(String(big.c_str()), Exception);
}
