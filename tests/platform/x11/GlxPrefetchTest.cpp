// Pixel formats listed ahead, on a thread of their own, while the window is made. A process of its own, so that nothing
// has listed the formats before.

// gtest before the X headers, whose None is a macro.
#include <gtest/gtest.h>

#include "support/GlWindow.h"

#include <platform/Display.h>
#include <platform/GlContext.h>
#include <platform/PixelFormat.h>
#include <platform/glx/GlxPixelFormat.h>

#include <cstring>
#include <string>
#include <vector>

namespace tessera::platform::test {
namespace {

using namespace tessera::test;

TEST(GlxFormatPrefetch, AWindowGetsTheFormatsListedAheadAndAContext)
{
    if (std::string(chosenDisplay()) != "x11")
        GTEST_SKIP() << "the formats are listed ahead on X11 only";
    prefetchPixelFormats();
    // Asked again, as every GL window that opens does: the one listing goes on.
    prefetchPixelFormats();
    GlWindow window(64, 48);
    ASSERT_TRUE(window.ready()) << "the window has no GL format";

    const std::vector<windowing::Format> listed = glx::loadFormats();
    PIXELFORMATDESCRIPTOR described{};
    ASSERT_EQ(describePixelFormat(window.deviceContext, 1, sizeof described, &described), int(listed.size()));
    for (std::size_t n = 1; n <= listed.size(); ++n) {
        describePixelFormat(window.deviceContext, int(n), sizeof described, &described);
        ASSERT_EQ(std::memcmp(&described, &listed[n - 1].descriptor, sizeof described), 0) << "format " << n;
    }

    HGLRC context = createContext(window.deviceContext);
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(makeCurrent(window.deviceContext, context));
    EXPECT_TRUE(makeCurrent(nullptr, nullptr));
    EXPECT_TRUE(deleteContext(context));
}

} // namespace
} // namespace tessera::platform::test
