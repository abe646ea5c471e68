/*
 * Keeps a view's bounds and window transform in step with its frame, and tests and maps root
 * points. setFrame alone changes neither; updateFrame does.
 */
#include <tessera/gui3d/View.h>

namespace tessera::gui3d {

View::View(const Rectangle<float>& frame) : bounds{0.0f, 0.0f, frame.width, frame.height}, frame(frame)
{
    windowTransform = localTransform.translated({frame.x, frame.y});
}

void View::updateFrame()
{
    bounds = localTransform.inverseMapRectangle(graphics::Transform<float>::offset(frame, {frame.x, frame.y}));
    windowTransform = localTransform.translated({frame.x, frame.y});
    // The parent's window transform is read as it stands, so a parent must be updated before its
    // children.
    if (parent)
        windowTransform = parent->windowTransform.compose(windowTransform);
    resized(gui::Size{frame.width, frame.height});
}

bool View::hits(const Point<float>& p) const
{
    // Neighbours share their common edge: with frames 0 to 10 and 10 to 20, x = 10 hits both.
    return visible && p.x >= frame.x && p.y >= frame.y && p.x <= frame.x + frame.width && p.y <= frame.y + frame.height;
}

Point<float> View::toLocal(const Point<float>& p) const
{
    const graphics::Transform<float>& t = localTransform;
    const float det = t.m00 * t.m11 - t.m10 * t.m01;
    return {(p.x - frame.x - t.tx) * t.m11 / det, (p.y - frame.y - t.ty) * t.m00 / det};
}

} // namespace tessera::gui3d
