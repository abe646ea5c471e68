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
    // Follows the root's right edge.
    static constexpr std::uint32_t FOLLOW_RIGHT = gui::FOLLOW_RIGHT;
    // Follows the root's top edge.
    static constexpr std::uint32_t FOLLOW_TOP = gui::FOLLOW_TOP;
    // Follows the root's bottom edge.
    static constexpr std::uint32_t FOLLOW_BOTTOM = gui::FOLLOW_BOTTOM;

    // A view at frame in its root's coordinates; count 1.
    explicit View(const Rectangle<float>& frame);

    // Operations the root calls; the defaults do nothing and answer true.
    virtual bool viewHook1() { return true; }
    // Called by the root's forwardHook2; answers true.
    virtual bool viewHook2() { return true; }
    // The root is going away; the view must drop whatever it keeps of the root.
    virtual bool detach() { return true; }
    // The view's frame changed size.
    virtual bool resized(const gui::Size& /*size*/) { return true; }
    // The view stopped having the keyboard.
    virtual bool focusLost() { return true; }
    // A key went down.
    virtual bool keyDown(int /*key*/) { return true; }
    // A key went up.
    virtual bool keyUp(int /*key*/) { return true; }
    // A character was typed.
    virtual bool keyTyped(int /*character*/, std::uint32_t /*modifiers*/) { return true; }
    // Answering true takes the movement or the button: the root looks no further.
    virtual bool mouseMoved(const Point<float>& /*point*/, std::uint32_t /*mouseWord*/) { return true; }
    // A button went down or up over the view; true takes it.
    virtual bool mouseButton(const Point<float>& /*point*/, std::uint32_t /*buttonCode*/) { return true; }
    // The pointer entered the view.
    virtual bool mouseEntered(const Point<float>& /*point*/, std::uint32_t /*mouseWord*/) { return true; }
    // The pointer left the view.
    virtual bool mouseLeft() { return true; }

    // Applies the frame after a layout change: bounds and window transform from the frame, then resized.
    void updateFrame();

    // Inclusive on all four edges; an invisible view is never hit.
    bool hits(const Point<float>& rootPoint) const;
    // The root point in the view's own coordinates, through its local transform.
    Point<float> toLocal(const Point<float>& rootPoint) const;

    // The root the view belongs to, or null.
    Root* getRoot() const { return root; }
    // The parent view, or null.
    View* getParent() const { return parent; }
    // The view that owns this one, or null.
    View* getOwner() const { return owner; }
    // The frame in the view's own coordinates.
    const Rectangle<float>& getBounds() const { return bounds; }
    // Position and size in the root's coordinates.
    const Rectangle<float>& getFrame() const { return frame; }
    // Sets the frame; updateFrame applies it.
    void setFrame(const Rectangle<float>& newFrame) { frame = newFrame; }
    // View to frame coordinates.
    const graphics::Transform<float>& getLocalTransform() const { return localTransform; }
    // View to root coordinates.
    const graphics::Transform<float>& getWindowTransform() const { return windowTransform; }
    // FOLLOW_ bits.
    std::uint32_t getResizeFlags() const { return resizeFlags; }
    // Sets the FOLLOW_ bits.
    void setResizeFlags(std::uint32_t flags) { resizeFlags = flags; }
    // Whether the view is shown (and can be hit).
    bool isVisible() const { return visible; }
    // Shows or hides the view.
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
