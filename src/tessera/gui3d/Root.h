#pragma once

#include <tessera/application/MessageQueue.h>
#include <tessera/application/Messenger.h>
#include <tessera/container/Chain.h>
#include <tessera/gui/Geometry.h>
#include <tessera/gui/PointerHold.h>
#include <tessera/gui3d/Context.h>
#include <tessera/gui3d/View.h>
#include <tessera/math/Rectangle.h>
#include <tessera/system/Mutex.h>
#include <tessera/types/String.h>

#include <platform/Handles.h>
#include <platform/Messages.h>
#include <platform/Window.h>

#include <cstdint>

namespace tessera::graphics3d {
class Context;
}

namespace tessera::gui3d {

// The root of an interface drawn with OpenGL inside the window of a render context. It subclasses that
// window's procedure at once; from enableInput on, key, mouse and wheel messages go to the root instead of
// to the view, which keeps painting and everything else. The root keeps the drawing surface's size, lays out
// its child views, forwards input to the one under the mouse and hands them a gui3d::Context. A drag holds the
// pointer as a view's does: motion and the release keep coming while the pointer is outside the window.
//
// Built, used and destroyed on the thread that owns the window. sendMessage and postMessage may be called
// from any thread; they take the root's mutex.
class Root : public application::Messenger {
    TESSERA_CLASS(application::Messenger, "Root")

public:
    // A root over the window of renderContext, whose procedure it subclasses at once; input follows enableInput.
    explicit Root(graphics3d::Context* renderContext);
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;
    ~Root() override;

    String getName() const override { return name; }
    bool handle(application::Message* message) override;
    // Queue the message at the front or the back of the root's own queue; nobody is woken.
    bool sendMessage(application::Message* message) override;
    bool postMessage(application::Message* message) override;
    bool hasOwnThread() override { return false; }

    // The drawing surface changed size; lays out the child views by their FOLLOW_ flags.
    virtual bool resized(const gui::Size& newSize);
    // Calls viewHook1 of every child view.
    virtual bool forwardHook1();
    // Calls viewHook2 of every child view.
    virtual bool forwardHook2();
    // A key went down (virtual-key code); does nothing by default.
    virtual bool keyDown(int /*key*/) { return true; }
    // A key went up; does nothing by default.
    virtual bool keyUp(int /*key*/) { return true; }
    // A character was typed; does nothing by default.
    virtual bool keyTyped(int /*character*/, std::uint32_t /*modifiers*/) { return true; }
    // Hands the movement to the child view under the pointer, telling views it enters and leaves.
    virtual bool mouseMoved(const Point<float>& point, std::uint32_t mouseWord);
    // Hands the button to the first child view under the pointer that takes it.
    virtual bool mouseButton(const Point<float>& point, std::uint32_t buttonCode);
    // The wheel turned (120 a notch); false: not used by default.
    virtual bool mouseWheel(float /*distance*/, std::uint32_t /*mouseWord*/) { return false; }
    // The pointer entered the surface; tells the child view under it.
    virtual bool mouseEntered(const Point<float>& point, std::uint32_t mouseWord);
    // The pointer left the surface; tells the view it was over.
    virtual bool mouseLeft();
    // The pointer moved by a distance while it is locked (setPointerMode), in place of mouseMoved: x to
    // the right, y downwards, in the device's units; false: not used by default.
    virtual bool mouseMovedBy(const Point<float>& /*distance*/, std::uint32_t /*mouseWord*/) { return false; }

    // Input reaches the root only after this call.
    void enableInput();

    // Holds the pointer of the root's window as gui::View::setPointerMode does; false, leaving it free,
    // when the display cannot. Owner thread.
    bool setPointerMode(gui::PointerMode mode);
    // The mode the pointer is held in.
    gui::PointerMode getPointerMode() const { return pointerHold.get(); }

    // Adds a child view (the root's chain and handlers each take a reference); false when the view already
    // belongs to a root or a parent view.
    bool addView(View* view);
    // Detaches a child view of this root and gives back the root's references; false for any other view.
    bool removeView(View* view);

    // Sets the name getName answers.
    void setName(const String& newName) { name = newName; }
    // The drawing surface's size.
    const gui::Size& getSize() const { return size; }
    // The context handed to the child views' drawing.
    Context& getContext() { return context; }
    // The child views, in the order added.
    const Chain<View>& getViews() const { return views; }
    // The view that has the keyboard, or null.
    View* getFocusView() const { return focusView; }
    // The view under the pointer, or null.
    View* getHoverView() const { return hoverView; }
    // Whether enableInput was called.
    bool isInputEnabled() const { return inputEnabled; }
    // Whether the pointer is over the surface.
    bool isMouseInside() const { return mouseInside; }
    // The window whose procedure the root subclasses.
    platform::HWND getWindow() const { return window; }
    // Messages queued to the root (nothing takes them out).
    std::int32_t getQueuedCount();

    // The procedure the root installs on its window.
    static platform::LRESULT windowProcedure(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                             platform::LPARAM lParam);

private:
    platform::LRESULT dispatch(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT passOn(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT sizeChanged(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT mouseMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT keyMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
    void layOut(View& view, float dw, float dh);
    void detachView(View& view);

    String name;
    gui::Size size;
    gui::Size previousSize;
    Context context;
    Chain<View> views;
    View* focusView = nullptr;
    View* hoverView = nullptr;
    bool inputEnabled = false;
    application::MessageQueue queue;
    system::Mutex mutex;
    platform::HWND window = nullptr;
    platform::HDC deviceContext = nullptr;
    platform::WNDPROC previousProcedure = nullptr;
    bool mouseInside = false;
    // Where the last drag's capture ended, until the next motion.
    platform::LPARAM captureEndedAt = 0;
    bool captureJustEnded = false;
    gui::PointerHold pointerHold;
};

} // namespace tessera::gui3d
