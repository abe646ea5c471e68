// Input-method composition reaching a view that shows its pre-edit itself: start, the pre-edit text and
// caret as it changes, the end, and the committed text once through keyTyped. Each display's own input
// method drives it: an XIM server under Xvfb, the input context's own calls (IMM) under Windows.
#include "RecordingWindows.h"

#include <string>

#ifdef _WIN32
#include <platform/win32/Win32Api.h>
#else
#include "support/x11/X11Display.h"
#include "support/x11/XimServer.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

namespace tessera::gui::test {
namespace {

// A text field's view: it asks for the pre-edit and records what comes of it.
class ComposingView : public RecordingView {
public:
    using RecordingView::RecordingView;

    bool compositionStarted() override
    {
        recorder.add({"compositionStarted"});
        return true;
    }
    bool compositionUpdated(const String& text, std::int32_t caret) override
    {
        Event event{"compositionUpdated", 0, 0, 0, 0, 0, caret};
        event.text = text.getText();
        recorder.add(event);
        return true;
    }
    bool compositionEnded() override
    {
        recorder.add({"compositionEnded"});
        return true;
    }
    bool keyTyped(int character, std::uint32_t modifiers) override
    {
        recorder.add({"keyTyped", 0, 0, 0, 0, modifiers, character});
        return true;
    }
};

class CompositionTest : public ::testing::Test {
protected:
    // Opens the window with the view as its focus view, asking for the pre-edit (or not); answers what
    // setCompositionEnabled answered once the window existed.
    bool open(bool composing)
    {
        window->addView(view);
        window->setFocusView(view);
        EXPECT_TRUE(window->open());
        EXPECT_TRUE(recorder.waitFor("created"));
        EXPECT_TRUE(input.waitViewable(view->getHandle()));
        EXPECT_TRUE(input.focus(window->getHandle()));
        bool inWindow = false;
        EXPECT_TRUE(window->run([&] {
            inWindow = view->setCompositionEnabled(composing);
            // Where a text field's caret is: the method's spot; not every method takes it.
            view->setCompositionCaret(Rectangle{10, 20, 2, 16});
        }));
        recorder.clear();
        return inWindow;
    }

    std::vector<int> typed() const
    {
        std::vector<int> found;
        for (const Event& event : recorder.named("keyTyped"))
            found.push_back(event.key);
        return found;
    }

    std::vector<std::string> compositionNames() const
    {
        std::vector<std::string> found;
        for (const std::string& name : recorder.names()) {
            if (name.rfind("composition", 0) == 0)
                found.push_back(name);
        }
        return found;
    }

    Watchdog watchdog{120s};
    Recorder recorder;
    InputDriver input;
    Pointer<RecordingWindow> window = make<RecordingWindow>(recorder);
    Pointer<ComposingView> view = make<ComposingView>(recorder, Rectangle{100, 100, 200, 150});
};

// Characters that come without a pre-edit (typed where no key has them) reach a composing view as they
// reach any other: once each, in order, through keyTyped.
TEST_F(CompositionTest, CharactersWithoutAPreeditReachAComposingViewOnce)
{
    open(true);
    input.type("a\xC3\xA9\xE2\x82\xAC\xD0\xB6\xF0\x9F\x98\x80");
    ASSERT_TRUE(recorder.waitFor("keyTyped", 5));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(typed(), (std::vector<int>{'a', 0xE9, 0x20AC, 0x436, 0x1F600}));
    EXPECT_TRUE(compositionNames().empty());
}

// Turning composition off and changing the focus view are safe at any time; a view that is not the focus
// view receives no pre-edit.
TEST_F(CompositionTest, OnlyTheFocusViewAsksForThePreedit)
{
    open(false);
    auto other = make<ComposingView>(recorder, Rectangle{0, 0, 50, 50});
    bool answered = true;
    ASSERT_TRUE(window->run([&] {
        window->addView(other);
        answered = other->setCompositionEnabled(true);
    }));
    EXPECT_FALSE(answered) << "not the focus view";
    EXPECT_TRUE(other->isCompositionEnabled());
    ASSERT_TRUE(window->run([&] {
        window->setFocusView(other);
        window->setFocusView(view);
        view->setCompositionEnabled(false);
    }));
    EXPECT_FALSE(window->isCompositionInWindow());
    EXPECT_FALSE(view->isComposing());
}

#ifdef _WIN32

using namespace platform;

// The input context is driven as an input method drives it; its calls are for the window's own thread.
struct InputContext {
    ::HWND window;
    ::HIMC context;

    explicit InputContext(platform::HWND handle) : window(win32::handle_cast<::HWND>(handle))
    {
        context = ::ImmGetContext(window);
        if (context)
            ::ImmSetOpenStatus(context, TRUE);
    }
    ~InputContext()
    {
        if (context)
            ::ImmReleaseContext(window, context);
    }
    bool compose(const std::wstring& text)
    {
        const ::DWORD bytes = static_cast<::DWORD>(text.size() * sizeof(wchar_t));
        return ::ImmSetCompositionStringW(context, SCS_SETSTR, const_cast<wchar_t*>(text.c_str()), bytes, nullptr, 0);
    }
    bool commit() { return ::ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0); }
};

TEST_F(CompositionTest, TheInputContextsCompositionReachesTheViewAndItsResultComesOnce)
{
    ASSERT_TRUE(open(true)) << "the window has an input context";
    bool composed = false;
    bool committed = false;
    ASSERT_TRUE(window->run([&] {
        InputContext context(window->getHandle());
        ASSERT_TRUE(context.context);
        composed = context.compose(L"\u00E9t\U0001F600");
        committed = context.commit();
    }));
    ASSERT_TRUE(composed);
    ASSERT_TRUE(committed);
    ASSERT_TRUE(recorder.waitFor("compositionEnded"));
    std::this_thread::sleep_for(300ms);
    std::vector<std::string> names = compositionNames();
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names.front(), "compositionStarted");
    EXPECT_EQ(names.back(), "compositionEnded");
    std::vector<Event> updates = recorder.named("compositionUpdated");
    ASSERT_FALSE(updates.empty());
    EXPECT_EQ(updates.front().text, "\xC3\xA9t\xF0\x9F\x98\x80");
    EXPECT_EQ(updates.front().key, 3) << "the caret counts code points";
    EXPECT_EQ(typed(), (std::vector<int>{0xE9, 't', 0x1F600})) << "the result once, through keyTyped only";
}

TEST_F(CompositionTest, WithoutThePreeditTheResultStillComesOnce)
{
    EXPECT_FALSE(open(false));
    bool committed = false;
    ASSERT_TRUE(window->run([&] {
        InputContext context(window->getHandle());
        ASSERT_TRUE(context.context);
        context.compose(L"ab");
        committed = context.commit();
    }));
    ASSERT_TRUE(committed);
    ASSERT_TRUE(recorder.waitFor("keyTyped", 2));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(typed(), (std::vector<int>{'a', 'b'}));
    EXPECT_TRUE(compositionNames().empty()) << "the input method showed the pre-edit itself";
}

#else

bool xdotoolKeys(std::vector<std::string> keys)
{
    keys.insert(keys.begin(), {"xdotool", "key", "--delay", "50"});
    std::vector<char*> pointers;
    for (std::string& key : keys)
        pointers.push_back(key.data());
    pointers.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "xdotool", nullptr, nullptr, pointers.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// uim's Vietnamese method (Shift+Space turns it on) composes "a" and "'" and commits "á" at the next letter.
TEST_F(CompositionTest, AnInputMethodServersCompositionReachesTheViewAndItsCommitComesOnce)
{
    if (!tessera::test::x11Display(input))
        GTEST_SKIP() << tessera::test::X11_ONLY;
    tessera::test::XimServer server("viqr", "vi_VN");
    if (!server.unavailable().empty())
        GTEST_SKIP() << server.unavailable();
    ASSERT_TRUE(open(true)) << "the server hands its pre-edit over";
    ASSERT_TRUE(xdotoolKeys({"shift+space", "a", "apostrophe", "b"}));
    ASSERT_TRUE(recorder.waitFor([](const Event& e) { return e.name == "keyTyped" && e.key == 'b'; }));
    std::this_thread::sleep_for(200ms);
    std::vector<std::string> names = compositionNames();
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names.front(), "compositionStarted");
    EXPECT_EQ(names.back(), "compositionEnded");
    std::vector<Event> updates = recorder.named("compositionUpdated");
    ASSERT_FALSE(updates.empty());
    EXPECT_EQ(updates.front().text, "a");
    EXPECT_EQ(typed(), (std::vector<int>{0xE1, 'b'}));
    ASSERT_TRUE(window->close()) << "before the server goes";
}

#endif

} // namespace
} // namespace tessera::gui::test
