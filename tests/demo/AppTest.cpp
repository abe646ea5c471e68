// The demonstration's application, main window and ticker, before anything is opened.
#include "MainView.h"
#include "MainWindow.h"
#include "OpenGLTicker.h"
#include "SampleApplication.h"

#include <tessera/object/Pointer.h>

#include <gtest/gtest.h>

namespace tessera::demo::test {
namespace {

TEST(AppTest, ClassNameChains)
{
    // adopt takes over the reference that new hands out. The plain Pointer constructor would add a
    // second one, and the object would then outlive its pointer.
    Pointer<SampleApplication> application = Pointer<SampleApplication>::adopt(new SampleApplication());
    EXPECT_EQ(application->getClassName(), "Object:Handler:Messenger:Application:SampleApplication");
    Pointer<MainWindow> window = Pointer<MainWindow>::adopt(new MainWindow());
    EXPECT_EQ(window->getClassName(), "Object:Handler:Messenger:Looper:Window:MainWindow");
    Pointer<MainView> view = Pointer<MainView>::adopt(new MainView({0.0f, 0.0f, 600.0f, 500.0f}));
    // The view is declared before the ticker built on it, so its pointer is released after the
    // ticker's.
    Pointer<OpenGLTicker> ticker = Pointer<OpenGLTicker>::adopt(new OpenGLTicker(view));
    EXPECT_EQ(ticker->getClassName(), "Object:Ticker:OpenGLTicker");
}

// Title, frame size and minimum size must be in place once the constructor returns, since the
// window is not opened here. The sizes are whole numbers that float holds exactly, so they can be
// compared without a tolerance.
TEST(AppTest, MainWindowIsTessera600By500AtLeast256)
{
    Pointer<MainWindow> window = Pointer<MainWindow>::adopt(new MainWindow());
    EXPECT_EQ(window->getTitle(), "Tessera");
    EXPECT_EQ(window->getFrame().width, 600.0f);
    EXPECT_EQ(window->getFrame().height, 500.0f);
    EXPECT_EQ(window->getMinimumSize().width, 256.0f);
    EXPECT_EQ(window->getMinimumSize().height, 256.0f);
}

// A view that is in no window has nothing to invalidate.
TEST(AppTest, TickerTicksOnlyForAViewInAWindow)
{
    Pointer<MainView> view = Pointer<MainView>::adopt(new MainView({0.0f, 0.0f, 600.0f, 500.0f}));
    Pointer<OpenGLTicker> ticker = Pointer<OpenGLTicker>::adopt(new OpenGLTicker(view));
    EXPECT_FALSE(ticker->tick());
}

} // namespace
} // namespace tessera::demo::test
