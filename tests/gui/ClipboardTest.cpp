#include "RecordingWindows.h"

#include <string>

namespace tessera::gui::test {
namespace {

// Texts that cross the clipboard exactly: ASCII, every UTF-8 length, and one large enough to go in
// increments between programs.
struct Text {
    const char* what;
    std::string text;
};

std::vector<Text> texts()
{
    std::string large;
    while (large.size() < (1u << 20))
        large += "Tessera \xE2\x80\x94 \xD0\xB6 \xF0\x9F\x98\x80 line " + std::to_string(large.size()) + "\n";
    large.resize(1u << 20); // the cut falls on ASCII: every line ends with digits and a newline
    return {
        {"ASCII", "Tessera"},
        {"two- to four-byte UTF-8", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xD0\xB6 \xF0\x9F\x98\x80"},
        {"one mebibyte", large},
    };
}

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window->open());
        ASSERT_TRUE(input.waitViewable(window->getHandle()));
    }

    Watchdog watchdog{120s};
    Recorder recorder;
    InputDriver input;
    Pointer<RecordingWindow> window = make<RecordingWindow>(recorder);
};

TEST_F(ClipboardTest, TextSetHereIsReadThereExactly)
{
    bool readOutside = true;
    for (const Text& c : texts()) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(window->setClipboardText(c.text.c_str()));
        String back;
        ASSERT_TRUE(window->getClipboardText(back));
        EXPECT_EQ(std::string(back.getText(), back.getLength()), c.text) << "read back by its owner";
        // Where the desktop hands the clipboard to other programs through a process of its own (Wine's), it
        // does so a moment later.
        std::string outside;
        waitUntil([&] { return !(readOutside = input.readClipboardOutside(outside)) || outside == c.text; }, 10s);
        if (!readOutside)
            continue;
        EXPECT_EQ(outside.size(), c.text.size());
        EXPECT_TRUE(outside == c.text) << "read by another program";
    }
    if (!readOutside)
        GTEST_SKIP() << "read back by its owner only: no other program can read the clipboard here";
}

TEST_F(ClipboardTest, TextSetThereIsReadHereExactly)
{
    for (const Text& c : texts()) {
        SCOPED_TRACE(c.what);
        if (!input.writeClipboardOutside(c.text))
            GTEST_SKIP() << "no other program can set the clipboard here";
        // The other program takes the clipboard over a moment after it started.
        String back;
        const std::string arriving = input.clipboardTextFromOutside(c.text);
        waitUntil([&] { return window->getClipboardText(back) && std::string(back.getText()) == arriving; }, 5s);
        EXPECT_EQ(back.getLength(), arriving.size());
        EXPECT_TRUE(std::string(back.getText(), back.getLength()) == arriving);
    }
    // Taking it back ends the other program's copy that served it.
    EXPECT_TRUE(window->setClipboardText("done"));
}

TEST_F(ClipboardTest, ItsOwnerWindowGoneTheClipboardIsNotServedFromIt)
{
    ASSERT_TRUE(window->setClipboardText("kept while the window lives"));
    auto other = make<RecordingWindow>(recorder);
    ASSERT_TRUE(other->open());
    String text;
    ASSERT_TRUE(other->getClipboardText(text));
    EXPECT_STREQ(text.getText(), "kept while the window lives") << "served to another window of the program";
    ASSERT_TRUE(window->close());
    String before = "unchanged";
    String after = before;
    bool got = other->getClipboardText(after, 500);
    // X11 loses the text with its owner; Windows keeps what was put there. Neither hangs or crashes.
    if (got)
        EXPECT_STREQ(after.getText(), "kept while the window lives");
    else
        EXPECT_STREQ(after.getText(), "unchanged");
}

} // namespace
} // namespace tessera::gui::test
