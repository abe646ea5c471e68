/*
 * Checks how platform mouse flags and message numbers turn into the framework's input words, by
 * calling the conversion functions directly without a window.
 */
#include <tessera/gui/Input.h>

#include <gtest/gtest.h>

namespace tessera::gui {
namespace {

using namespace platform;

TEST(InputWordTest, MouseWordHasOneBitPerButtonAndTheModifiers)
{
    struct Case {
        WPARAM flags;
        std::uint32_t word;
    };
    // A button that is not held sets its own "up" bit, so flags of 0 still give three bits.
    // Modifiers have no such counterpart and are simply absent.
    const Case cases[] = {
        {0, MOUSE_LEFT_UP | MOUSE_MIDDLE_UP | MOUSE_RIGHT_UP},
        {MK_LBUTTON, MOUSE_LEFT | MOUSE_MIDDLE_UP | MOUSE_RIGHT_UP},
        {MK_MBUTTON | MK_RBUTTON, MOUSE_LEFT_UP | MOUSE_MIDDLE | MOUSE_RIGHT},
        {MK_SHIFT, MOUSE_LEFT_UP | MOUSE_MIDDLE_UP | MOUSE_RIGHT_UP | MOUSE_SHIFT},
        {MK_CONTROL | MK_LBUTTON, MOUSE_LEFT | MOUSE_MIDDLE_UP | MOUSE_RIGHT_UP | MOUSE_CONTROL},
        {MK_LBUTTON | MK_MBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL,
         MOUSE_LEFT | MOUSE_MIDDLE | MOUSE_RIGHT | MOUSE_SHIFT | MOUSE_CONTROL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mouseWord(c.flags), c.word) << std::hex << c.flags;
}

// A release code is the press code shifted left by four bits, as 0x1000 becomes 0x10000. A message
// that names no button gives 0.
TEST(InputWordTest, ButtonCodesAreTheButtonBitsWithoutModifiers)
{
    EXPECT_EQ(buttonCode(WM_LBUTTONDOWN), 0x1000u);
    EXPECT_EQ(buttonCode(WM_LBUTTONUP), 0x10000u);
    EXPECT_EQ(buttonCode(WM_MBUTTONDOWN), 0x2000u);
    EXPECT_EQ(buttonCode(WM_MBUTTONUP), 0x20000u);
    EXPECT_EQ(buttonCode(WM_RBUTTONDOWN), 0x4000u);
    EXPECT_EQ(buttonCode(WM_RBUTTONUP), 0x40000u);
    EXPECT_EQ(buttonCode(WM_MOUSEMOVE), 0u);
}

TEST(InputWordTest, NoKeysHeldOnAThreadWithoutWindowsGivesNoModifiers)
{
    EXPECT_EQ(modifierWord(), 0u);
}

} // namespace
} // namespace tessera::gui
