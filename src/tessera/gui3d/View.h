#pragma once

#include <tessera/application/Handler.h>
#include <tessera/container/Chainable.h>
#include <tessera/graphics/Transform.h>
#include <tessera/gui/Geometry.h>
#include <tessera/gui/View.h>
#include <tessera/math/Rectangle.h>
#include <tessera/types/String.h>

#include <cstdint>

namespace tessera::gui3d {

class Root;

// A child view of a three-dimensional interface root: a rectangle of the root's drawing surface that gets
// the root's input while the mouse is over it, in its own local coordinates. The system defines no concrete
// view; this is the interface the root relies on. Used on the root's thread only.
class View : public application::Handler, public Chainable<View> {
    TESSERA_CLASS(application::Handler, "View")

public:
    // Resize flags, as for windows: which edges of the root a view follows when the root's size changes.
    static constexpr std::uint32_t FOLLOW_LEFT = gui::FOLLOW_LEFT;
    static constexpr std::uint32_t FOLLOW_RIGHT = gui::FOLLOW_RIGHT;
    static constexpr std::uint32_t FOLLOW_TOP = gui::FOLLOW_TOP;
    static constexpr std::uint32_t FOLLOW_BOTTOM = gui::FOLLOW_BOTTOM;

    explicit View(const Rectangle<float>& frame);

    // Operations the root calls; the defaults do nothing and answer true.
    virtual bool viewHook1() { return true; }
    virtual bool viewHook2() { return true; }
    // The root is going away; the view must drop whatever it keeps of the root.
    virtual bool detach() { return true; }
    virtual bool resized(const gui::Size& /*size*/) { return true; }
    virtual bool focusLost() { return true; }
    virtual bool keyDown(int /*key*/) { return true; }
    virtual bool keyUp(int /*key*/) { return true; }
    virtual bool keyTyped(int /*character*/, std::uint32_t /*modifiers*/) { return true; }
    // Answering true takes the movement or the button: the root looks no further.
    virtual bool mouseMoved(const Point<float>& /*point*/, std::uint32_t /*mouseWord*/) { return true; }
    virtual bool mouseButton(const Point<float>& /*point*/, std::uint32_t /*buttonCode*/) { return true; }
    virtual bool mouseEntered(const Point<float>& /*point*/, std::uint32_t /*mouseWord*/) { return true; }
    virtual bool mouseLeft() { return true; }

    // Applies the frame after a layout change: bounds and window transform from the frame, then resized.
    void updateFrame();

    // Inclusive on all four edges; an invisible view is never hit.
    bool hits(const Point<float>& rootPoint) const;
    // The root point in the view's own coordinates, through its local transform.
    Point<float> toLocal(const Point<float>& rootPoint) const;

    Root* getRoot() const { return root; }
    View* getParent() const { return parent; }
    View* getOwner() const { return owner; }
    const Rectangle<float>& getBounds() const { return bounds; }
    const Rectangle<float>& getFrame() const { return frame; }
    void setFrame(const Rectangle<float>& newFrame) { frame = newFrame; }
    const graphics::Transform<float>& getLocalTransform() const { return localTransform; }
    const graphics::Transform<float>& getWindowTransform() const { return windowTransform; }
    std::uint32_t getResizeFlags() const { return resizeFlags; }
    void setResizeFlags(std::uint32_t flags) { resizeFlags = flags; }
    bool isVisible() const { return visible; }
    void setVisible(bool state) { visible = state; }

private:
    friend class Root;

    Root* root = nullptr;
    View* parent = nullptr;
    View* owner = nullptr;
    Rectangle<float> bounds;
    Rectangle<float> frame;
    graphics::Transform<float> localTransform;
    graphics::Transform<float> windowTransform;
    std::uint32_t resizeFlags = 0;
    bool visible = true;
};

} // namespace tessera::gui3d
