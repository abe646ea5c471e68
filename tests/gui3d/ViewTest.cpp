/*
 * Checks a view on its own, without a root or window: hit testing, conversion to local points, and
 * applying a new frame. A frame is set first and then applied with updateFrame, after which the
 * bounds, the window transform and the size passed to resized must all match it.
 */
#include <tessera/gui3d/View.h>
#include <tessera/object/Pointer.h>

#include <gtest/gtest.h>

using tessera::Point;
using tessera::Pointer;
using tessera::Rectangle;
using tessera::gui3d::View;

namespace {

class SizedView : public View {
public:
    using View::View;
    bool resized(const tessera::gui::Size& size) override
    {
        lastSize = {size.width, size.height};
        // Counted because lastSize alone would not reveal a repeated notification.
        ++resizes;
        return true;
    }
    Point<float> lastSize{0.0f, 0.0f};
    int resizes = 0;
};

struct HitCase {
    Point<float> point;
    bool hit;
};

class ViewHitTest : public ::testing::TestWithParam<HitCase> {};

} // namespace

// A view at (10, 20) of 30 x 40: all four edges belong to it.
TEST_P(ViewHitTest, EdgesAreInclusive)
{
    Pointer<View> view = Pointer<View>::adopt(new View({10.0f, 20.0f, 30.0f, 40.0f}));
    EXPECT_EQ(view->hits(GetParam().point), GetParam().hit);
}

// The far edges are 10 + 30 = 40 and 20 + 40 = 60. All four corners and an inner point hit; a
// point 0.01 beyond each side misses.
INSTANTIATE_TEST_SUITE_P(View, ViewHitTest,
                         ::testing::Values(HitCase{{10.0f, 20.0f}, true}, HitCase{{40.0f, 60.0f}, true},
                                           HitCase{{40.0f, 20.0f}, true}, HitCase{{10.0f, 60.0f}, true},
                                           HitCase{{25.0f, 35.0f}, true}, HitCase{{9.99f, 30.0f}, false},
                                           HitCase{{40.01f, 30.0f}, false}, HitCase{{20.0f, 19.99f}, false},
                                           HitCase{{20.0f, 60.01f}, false}));

TEST(View, InvisibleViewIsNeverHit)
{
    Pointer<View> view = Pointer<View>::adopt(new View({0.0f, 0.0f, 10.0f, 10.0f}));
    EXPECT_TRUE(view->isVisible());
    view->setVisible(false);
    // The point is the view's centre, so only its visibility can rule it out.
    EXPECT_FALSE(view->hits({5.0f, 5.0f}));
}

TEST(View, LocalPointIsRelativeToTheFrame)
{
    Pointer<View> view = Pointer<View>::adopt(new View({10.0f, 20.0f, 30.0f, 40.0f}));
    // 15 - 10 = 5 and 60 - 20 = 40, a point on the bottom edge.
    Point<float> local = view->toLocal({15.0f, 60.0f});
    EXPECT_FLOAT_EQ(local.x, 5.0f);
    EXPECT_FLOAT_EQ(local.y, 40.0f);
}

TEST(View, FrameUpdateSetsBoundsTransformAndReportsTheSize)
{
    Pointer<SizedView> view = Pointer<SizedView>::adopt(new SizedView({10.0f, 20.0f, 30.0f, 40.0f}));
    // The constructor already derives the bounds, which start at the origin and not at the frame's
    // position.
    EXPECT_EQ(view->getBounds(), (Rectangle<float>{0.0f, 0.0f, 30.0f, 40.0f}));
    view->setFrame({15.0f, 25.0f, 50.0f, 60.0f});
    view->updateFrame();
    EXPECT_EQ(view->getBounds(), (Rectangle<float>{0.0f, 0.0f, 50.0f, 60.0f}));
    EXPECT_FLOAT_EQ(view->getWindowTransform().tx, 15.0f);
    EXPECT_FLOAT_EQ(view->getWindowTransform().ty, 25.0f);
    // A virtual call made in View's constructor would not reach this override, so the count covers
    // setFrame and updateFrame alone.
    EXPECT_EQ(view->resizes, 1);
    EXPECT_FLOAT_EQ(view->lastSize.x, 50.0f);
    EXPECT_FLOAT_EQ(view->lastSize.y, 60.0f);
}

TEST(View, ClassName)
{
    Pointer<View> view = Pointer<View>::adopt(new View({0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(view->getClassName(), "Object:Handler:View");
}
