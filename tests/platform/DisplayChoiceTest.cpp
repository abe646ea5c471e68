/*
 * Checks how a process settles on its display back end: by selectDisplay(), by the
 * TESSERA_PLATFORM variable or, in a Wayland build, by the session's variables. The choice holds
 * for the life of the process, so each table row runs inside EXPECT_EXIT and its child answers
 * through its exit code, 0 when all matched. Where a message matters, the child writes it to a
 * file that the parent reads once the child has ended.
 */
#include <platform/Display.h>
#include <platform/Window.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace tessera::platform::test {
namespace {

// The choice is fixed once per process: each case runs in a child process of its own.
class DisplayChoiceTest : public ::testing::Test {
protected:
    // The threadsafe style starts the test binary afresh for each child instead of only forking,
    // so no choice made earlier in the parent is carried over.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

#ifdef TESSERA_WITH_WAYLAND
// Order and separators count: the text is compared whole, and again as the tail of the error
// message below.
constexpr const char* builtChoices = "x11, headless, wayland";
#else
constexpr const char* builtChoices = "x11, headless";
#endif

TEST_F(DisplayChoiceTest, TheBuildNamesItsChoicesAndASelectionHoldsOnceFixed)
{
    EXPECT_STREQ(displayChoices(), builtChoices);
    struct Case {
        const char* select;
        bool accepted;
        const char* chosen;
    };
    // A refused name leaves the choice open, and with no setting it falls to x11. "x11, headless"
    // is refused although both names are valid: only one whole name counts.
    const Case cases[] = {{"headless", true, "headless"},
                          {"x11", true, "x11"},
                          {"nonsense", false, "x11"},
                          {"", false, "x11"},
                          {"x11, headless", false, "x11"}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.select);
        // The order matters: select while the choice is open, then ask, which fixes it. For
        // "nonsense", accepted is false, the answer is x11, headless must then be refused and x11
        // accepted, giving exit code 0.
        EXPECT_EXIT(
            {
                unsetenv("TESSERA_PLATFORM");
                bool accepted = selectDisplay(each.select);
                bool chosen = std::string(chosenDisplay()) == each.chosen;
                // Fixed now: only the same name is still accepted.
                bool fixed = !selectDisplay(std::string(each.chosen) == "x11" ? "headless" : "x11") &&
                             selectDisplay(each.chosen);
                std::_Exit(accepted == each.accepted && chosen && fixed ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

// A setting that names no back end of the build fails every window, with one line naming the choices.
TEST_F(DisplayChoiceTest, ASettingThatNamesNoBackEndFailsWindowsNamingTheChoices)
{
    const std::string output = "display-choice-output.txt";
    std::remove(output.c_str());
    // Code 2 means the redirection failed, 3 that a window was made after all. The flush before
    // _Exit is needed because _Exit need not write out buffered output.
    EXPECT_EXIT(
        {
            if (!std::freopen(output.c_str(), "w", stdout))
                std::_Exit(2);
            setenv("TESSERA_PLATFORM", "nonsense", 1);
            WNDCLASSEXA windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = &defWindowProc;
            windowClass.lpszClassName = "tessera::test::choice";
            registerClassEx(&windowClass);
            for (int i = 0; i < 2; ++i) {
                // Two attempts, yet the text expected below holds one line, so the second failure
                // must add nothing.
                if (createWindowEx(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                   nullptr))
                    std::_Exit(3);
            }
            std::fflush(stdout);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    std::ifstream written(output, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    written.close();
    std::remove(output.c_str());
    EXPECT_EQ(text, "TESSERA_PLATFORM is \"nonsense\", a display this build does not hold; the choices are: " +
                        std::string(builtChoices) + ".\n");
}

#ifdef TESSERA_WITH_WAYLAND
// With nothing chosen, a session that names a Wayland compositor and no X server is a Wayland one; the
// setting wins over the session.
TEST_F(DisplayChoiceTest, AWaylandSessionWithNoXServerChoosesWayland)
{
    struct Case {
        const char* setting;
        const char* wayland;
        const char* x;
        const char* chosen;
    };
    // An empty variable counts like a missing one, for either server, and x11 wins when both
    // servers are named.
    const Case cases[] = {{nullptr, "wayland-0", nullptr, "wayland"}, {nullptr, "wayland-0", "", "wayland"},
                          {nullptr, "wayland-0", ":0", "x11"},        {nullptr, "", nullptr, "x11"},
                          {nullptr, nullptr, nullptr, "x11"},         {"headless", "wayland-0", nullptr, "headless"},
                          {"x11", "wayland-0", nullptr, "x11"},       {"wayland", nullptr, ":0", "wayland"}};
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.setting ? each.setting : "-") + " " + (each.wayland ? each.wayland : "-") + " " +
                     (each.x ? each.x : "-"));
        EXPECT_EXIT(
            {
                auto place = [](const char* name, const char* value) {
                    // Null removes the variable, so a value inherited from the session running the
                    // tests cannot decide the row.
                    if (value)
                        setenv(name, value, 1);
                    else
                        unsetenv(name);
                };
                place("TESSERA_PLATFORM", each.setting);
                place("WAYLAND_DISPLAY", each.wayland);
                place("DISPLAY", each.x);
                std::_Exit(std::string(chosenDisplay()) == each.chosen ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}
#endif

} // namespace
} // namespace tessera::platform::test
