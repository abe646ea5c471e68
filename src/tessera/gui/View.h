#pragma once

#include <tessera/application/Handler.h>
#include <tessera/container/Chainable.h>
#include <tessera/graphics/Image.h>
#include <tessera/graphics/Transform.h>
#include <tessera/gui/Context.h>
#include <tessera/gui/Cursor.h>
#include <tessera/gui/Geometry.h>
#include <tessera/gui/PointerHold.h>
#include <tessera/types/String.h>

#include <platform/Window.h>

#include <atomic>
#include <cstdint>

namespace tessera::gui {

class Window;

// Resize flags: how a view follows its window's size (both of a pair: stretch; only the far one: move).
constexpr std::uint32_t FOLLOW_LEFT = 0x1;
constexpr std::uint32_t FOLLOW_RIGHT = 0x2;   // follows the window's right edge
constexpr std::uint32_t FOLLOW_TOP = 0x10;    // follows the window's top edge
constexpr std::uint32_t FOLLOW_BOTTOM = 0x20; // follows the window's bottom edge

// The layout rule of windows and interface roots when the client area grows by (dw, dh): a frame that
// follows both edges of an axis stretches along it, one that follows only the far edge moves.
void followEdges(Rectangle& frame, std::uint32_t flags, float dw, float dh);

// A rectangular child window inside a Window, receiving its paint and input as calls of the operations
// below. It is one of the window's handlers.
//
// Threads: created, painted, laid out and given input on its window's looper thread only; other threads
// only invalidate its child window, through invalidate(). Nothing in a view is locked.
class View : public application::Handler, public Chainable<View> {
    TESSERA_CLASS(application::Handler, "View")

public:
    // A view at frame (x, y, width, height) in its window's client coordinates; count 1.
    explicit View(const Rectangle& frame);
    // Leaves its window first, if it still has one.
    ~View() override;

    // The name given with setName; empty by default.
    String getName() const override { return name; }
    // Accepts every message and does nothing; subclasses handle their own what-codes here.
    bool handle(application::Message* message) override;

    // The frame's width and height.
    virtual Size getSize();
    // Kept for the order of the operations; answers true and nothing calls it.
    virtual bool reserved1();
    // Paints the rectangle (view coordinates, inclusive) of the view; does nothing by default.
    virtual bool draw(Context& context, const Rectangle& rectangle);
    // Creates the child window; the window calls it on its looper thread when it opens.
    virtual bool create();
    // Destroys the child window; false when there is none.
    virtual bool destroy();
    // The window became the active window.
    virtual bool activated();
    // The window stopped being the active window.
    virtual bool deactivated();
    // The view's frame changed size or place; size is the new width and height.
    virtual bool resized(const Size& size);
    // Kept for the order of the operations; answers true and nothing calls it.
    virtual bool reserved2();
    // The view stopped being its window's focus view.
    virtual bool focusLost();
    // A key went down (virtual-key code); auto-repeats are dropped before this.
    virtual bool keyDown(int key);
    // A key went up (virtual-key code).
    virtual bool keyUp(int key);
    // A character was typed, with the modifier word of the keys held (MODIFIER_ bits).
    virtual bool keyTyped(int character, std::uint32_t modifiers);
    // The pointer moved over the view; mouse is the mouse word (MOUSE_ bits).
    virtual bool mouseMoved(const Point& point, std::uint32_t mouse);
    // A button went down or up; button is one MOUSE_ value (pressed) or _UP value (released).
    virtual bool mouseButton(const Point& point, std::uint32_t button);
    // The pointer entered the view; called before the first mouseMoved inside it.
    virtual bool mouseEntered(const Point& point, std::uint32_t mouse);
    // The pointer left the view.
    virtual bool mouseLeft();
    // The wheel turned by distance, 120 a notch, positive away from the user; true when it was used.
    virtual bool mouseWheel(float distance, std::uint32_t mouse);
    // Recomputes the window transform from the local transform, the frame and the parent view.
    virtual bool updateTransform();
    // The pointer moved by a distance while it is locked (setPointerMode): x grows to the right, y
    // downwards, in the view's units as mouseMoved's points are (the device's motion as the pixels it moves
    // a pointer, without the desktop's acceleration, over the window's pixels per unit); mouse is the mouse
    // word. It takes mouseMoved's place until the pointer is free.
    // Kept after the operations above so that their order stays.
    virtual bool mouseMovedBy(const Point& distance, std::uint32_t mouse);

    // Input-method composition (see setCompositionEnabled). A composition began: pre-edit text follows.
    virtual bool compositionStarted();
    // The text being composed changed: the whole pre-edit text now (UTF-8) and the caret in it, as a count
    // of code points from its start. It is not the view's text yet: the input method may still change it.
    virtual bool compositionUpdated(const String& text, std::int32_t caret);
    // The composition ended: committed (its text has come or comes through keyTyped) or abandoned. Also
    // called when the view stops receiving it (it loses the focus, turns composition off, or its window
    // closes) in the middle of one.
    virtual bool compositionEnded();

    // Applies a new frame (the window's layout sets it): bounds and transform follow, then the child
    // window is moved and sized, or, while the window's thread does not run, the view told its size.
    void updateFrame();

    // Asks for a paint of the whole view, or of an area in the view's own coordinates: the paint runs
    // later on the window's looper thread. Any thread may call them, at any time; they answer false (and
    // do nothing) while the view has no child window, before create and after destroy.
    bool invalidate();
    // Asks for a paint of an area (view coordinates) of the view; see invalidate().
    bool invalidate(const Rectangle& area);

    // The window the view was added to, or null.
    Window* getWindow() const { return window; }
    // Pixels per unit of its frame and points: its window's (Window::getPixelsPerUnit), 1 without one.
    float getPixelsPerUnit() const;
    // The bounds as the window transform maps them, in whole pixels of the child window.
    Size getPixelSize() const;
    // The parent view, or null for a view placed directly in a window.
    View* getParentView() const { return parentView; }
    // The (child window, device context) pair handed to draw.
    const Context& getContext() const { return context; }
    // Position and size in the window's client coordinates.
    const Rectangle& getFrame() const { return frame; }
    // The frame in the view's own coordinates: (0, 0, width, height) with the identity transform.
    const Rectangle& getBounds() const { return bounds; }
    // How the view follows its window's size: FOLLOW_ bits.
    std::uint32_t getResizeFlags() const { return resizeFlags; }
    // Sets the FOLLOW_ bits; FOLLOW_LEFT | FOLLOW_RIGHT | FOLLOW_TOP | FOLLOW_BOTTOM stretches with the window.
    void setResizeFlags(std::uint32_t flags) { resizeFlags = flags; }
    // Sets the name getName answers.
    void setName(const String& text) { name = text; }
    // The map from the view's coordinates to its frame's (the identity).
    const graphics::Transform<float>& getLocalTransform() const { return localTransform; }
    // The map from the view's coordinates to its window's client coordinates.
    const graphics::Transform<float>& getWindowTransform() const { return windowTransform; }
    // The child window, or null outside create and destroy; for the looper thread only.
    platform::HWND getHandle() const { return handleOfView; }
    // The child window's device context, or null.
    platform::HDC getDeviceContext() const { return deviceContext; }
    // Whether the pointer is inside the view (between mouseEntered and mouseLeft).
    bool isMouseInside() const { return mouseInside; }

    // The cursor shown while the pointer is over the view: the arrow at first, HIDDEN for none. It changes
    // at once when the pointer is inside. IMAGE keeps the image cursor set last (the arrow if there is none).
    // Looper thread (or before the view has a window).
    void setCursor(CursorShape shape);
    // A cursor drawn from an image (the formats and sizes of iconPixels, IconPixels.h) whose pixel
    // (hotX, hotY) is the pointer's position; false, changing nothing, for another image or a hot spot
    // outside it.
    bool setCursor(graphics::Image& image, int hotX, int hotY);
    // The shape setCursor set last (IMAGE for an image cursor).
    CursorShape getCursorShape() const { return cursorShape; }

    // Input-method composition. Off by default: an input method shows the text being composed in a window
    // of its own, and the view receives only what is committed, through keyTyped, as every other typed
    // character. A view that shows the text being composed itself (an editor, a text field) turns it on:
    // while it is its window's focus view and the platform's input method hands its pre-edit over,
    // compositionStarted, compositionUpdated and compositionEnded follow each composition, and the
    // committed text still comes once through keyTyped. Answers whether the pre-edit comes to the view now;
    // false (keyTyped alone, as when off) where the platform has no input method with pre-edit (the
    // headless and Wayland displays, the built-in method of X11 that composes dead keys and Compose
    // sequences), while the view is not the focus view, or before its window exists; it is tried again when
    // the view becomes the focus view and when its window opens. Looper thread.
    bool setCompositionEnabled(bool enabled);
    // Whether the view asked for composition (setCompositionEnabled(true)).
    bool isCompositionEnabled() const { return compositionWanted; }
    // Whether a composition is under way (between compositionStarted and compositionEnded).
    bool isComposing() const { return composing; }
    // Tells the input method where the caret of the text being typed is: a rectangle in the view's own
    // coordinates (units of a scaled window), as tall as the line, so that the method places its pre-edit
    // and candidate windows there. False where no input method takes it, or while the view's window does
    // not exist. Looper thread.
    bool setCompositionCaret(const Rectangle& caret);
    // Holds the pointer while it is over the view or dragging from it: FREE lets it go, CONFINED keeps
    // it inside the view, LOCKED keeps it where it is (inside the view), still showing the view's cursor,
    // and reports the device's motion to mouseMovedBy, even past the screen's edges; it shows where it
    // was when let go. A hold ends while the window has lost the focus and comes back with it. False,
    // leaving the pointer free, when the display cannot hold it so (headless windows have no pointer to
    // hold; Wayland does not offer it yet) or the view has no child window. Looper thread.
    bool setPointerMode(PointerMode mode);
    // The mode the pointer is held in.
    PointerMode getPointerMode() const { return pointerHold.get(); }

    // The system window class of view child windows.
    static constexpr const char* CLASS_NAME = "tessera::gui::view::class";

protected:
    // The view window procedure; the OpenGL view hands it what it does not handle itself.
    static platform::LRESULT viewProcedure(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                           platform::LPARAM lParam);
    // The view a child window belongs to, or null.
    static View* fromHandle(platform::HWND window);

    Window* window = nullptr;                   // the window the view belongs to
    View* parentView = nullptr;                 // the parent view, or null
    Context context;                            // handed to draw
    Rectangle bounds;                           // the frame in the view's own coordinates
    Rectangle frame;                            // position and size in the window's coordinates
    std::uint32_t resizeFlags = 0;              // FOLLOW_ bits
    String name;                                // the view's name
    graphics::Transform<float> localTransform;  // view to frame coordinates
    graphics::Transform<float> windowTransform; // view to window coordinates
    platform::HWND handleOfView = nullptr;      // the child window
    platform::HDC deviceContext = nullptr;      // its device context
    bool mouseInside = false;                   // between mouseEntered and mouseLeft

private:
    CursorShape cursorShape = CursorShape::ARROW;
    platform::HCURSOR imageCursor = nullptr; // owned; made by setCursor with an image
    platform::HCURSOR currentCursor() const;
    // Where the last drag's capture ended, until the next motion.
    platform::LPARAM captureEndedAt = 0;
    bool captureJustEnded = false;
    PointerHold pointerHold;

    bool compositionWanted = false;
    bool composing = false;
    // The composition messages of the view's child window or its window, on the looper thread.
    void onComposition(platform::HWND window, platform::UINT message);

    // The child window as other threads see it: set by create, cleared by destroy before the window goes.
    std::atomic<platform::HWND> invalidationTarget{nullptr};

    friend class Window;

    platform::LRESULT onMessage(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                platform::LPARAM lParam);
    platform::LRESULT onMouseMove(platform::HWND window, platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT onPaint(platform::HWND window);
};

} // namespace tessera::gui
