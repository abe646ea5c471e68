#pragma once

#include <tessera/application/MessageQueue.h>
#include <tessera/application/Messenger.h>
#include <tessera/container/Chain.h>
#include <tessera/gui/Geometry.h>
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
// its child views, forwards input to the one under the mouse and hands them a gui3d::Context.
//
// Built, used and destroyed on the thread that owns the window. sendMessage and postMessage may be called
// from any thread; they take the root's mutex.
class Root : public application::Messenger {
    TESSERA_CLASS(application::Messenger, "Root")

public:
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

    virtual bool resized(const gui::Size& newSize);
    virtual bool forwardHook1();
    virtual bool forwardHook2();
    virtual bool keyDown(int /*key*/) { return true; }
    virtual bool keyUp(int /*key*/) { return true; }
    virtual bool keyTyped(int /*character*/, std::uint32_t /*modifiers*/) { return true; }
    virtual bool mouseMoved(const Point<float>& point, std::uint32_t mouseWord);
    virtual bool mouseButton(const Point<float>& point, std::uint32_t buttonCode);
    virtual bool mouseWheel(float /*distance*/, std::uint32_t /*mouseWord*/) { return false; }
    virtual bool mouseEntered(const Point<float>& point, std::uint32_t mouseWord);
    virtual bool mouseLeft();

    // Input reaches the root only after this call.
    void enableInput();

    // Adds a child view (the root's chain and handlers each take a reference); false when the view already
    // belongs to a root or a parent view.
    bool addView(View* view);
    // Detaches a child view of this root and gives back the root's references; false for any other view.
    bool removeView(View* view);

    void setName(const String& newName) { name = newName; }
    const gui::Size& getSize() const { return size; }
    Context& getContext() { return context; }
    const Chain<View>& getViews() const { return views; }
    View* getFocusView() const { return focusView; }
    View* getHoverView() const { return hoverView; }
    bool isInputEnabled() const { return inputEnabled; }
    bool isMouseInside() const { return mouseInside; }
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
};

} // namespace tessera::gui3d
