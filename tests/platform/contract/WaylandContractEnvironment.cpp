#include "support/wayland/Weston.h"

#include <platform/Display.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// The contract suite on Wayland: every test's windows go to a weston of the binary's own, started before
// the first test (the back end is chosen once a process). Its X11 back end, on the test's X display, has
// the input devices XTest drives; its headless back end has none.
namespace tessera::platform::test {
namespace {

class WestonEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (std::string why = tessera::test::Weston::unavailable(); !why.empty())
            GTEST_SKIP() << why;
#ifdef TESSERA_CONTRACT_WESTON_X11
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X display for the compositor's X11 back end";
        weston = std::make_unique<tessera::test::Weston>(tessera::test::Weston::Backend::x11);
#else
        weston = std::make_unique<tessera::test::Weston>(tessera::test::Weston::Backend::headless);
#endif
        ASSERT_TRUE(weston->started()) << weston->failure();
        weston->exportToEnvironment();
        ASSERT_TRUE(selectDisplay("wayland"));
    }

    // NOTE: kept to the process's end: the back end's connection lives as long, and would end the
    // process with the lost compositor's code were weston to go first.
    void TearDown() override
    {
        weston.release();
    }

private:
    std::unique_ptr<tessera::test::Weston> weston;
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new WestonEnvironment);

} // namespace
} // namespace tessera::platform::test
