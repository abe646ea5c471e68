#pragma once

#include <tessera/application/Handler.h>
#include <tessera/container/Chainable.h>
#include <tessera/graphics/Transform.h>
#include <tessera/gui/Context.h>
#include <tessera/gui/Geometry.h>
#include <tessera/types/String.h>

#include <platform/Window.h>

#include <cstdint>

namespace tessera::gui {

class Window;

// Resize flags: how a view follows its window's size (both of a pair: stretch; only the far one: move).
constexpr std::uint32_t FOLLOW_LEFT = 0x1;
constexpr std::uint32_t FOLLOW_RIGHT = 0x2;
constexpr std::uint32_t FOLLOW_TOP = 0x10;
constexpr std::uint32_t FOLLOW_BOTTOM = 0x20;

// The layout rule of windows and interface roots when the client area grows by (dw, dh): a frame that
// follows both edges of an axis stretches along it, one that follows only the far edge moves.
void followEdges(Rectangle& frame, std::uint32_t flags, float dw, float dh);

// A rectangular child window inside a Window, receiving its paint and input as calls of the operations
// below. It is one of the window's handlers.
//
// Threads: created, painted, laid out and given input on its window's looper thread only; other threads
// only invalidate its child window. Nothing in a view is locked.
class View : public application::Handler, public Chainable<View> {
    TESSERA_CLASS(application::Handler, "View")

public:
    explicit View(const Rectangle& frame);
    ~View() override;

    String getName() const override { return name; }
    bool handle(application::Message* message) override;

    virtual Size getSize();
    virtual bool reserved1();
    virtual bool draw(Context& context, const Rectangle& rectangle);
    virtual bool create();
    virtual bool destroy();
    virtual bool activated();
    virtual bool deactivated();
    virtual bool resized(const Size& size);
    virtual bool reserved2();
    virtual bool focusLost();
    virtual bool keyDown(int key);
    virtual bool keyUp(int key);
    virtual bool keyTyped(int character, std::uint32_t modifiers);
    virtual bool mouseMoved(const Point& point, std::uint32_t mouse);
    virtual bool mouseButton(const Point& point, std::uint32_t button);
    virtual bool mouseEntered(const Point& point, std::uint32_t mouse);
    virtual bool mouseLeft();
    virtual bool mouseWheel(float distance, std::uint32_t mouse);
    virtual bool updateTransform();

    // Applies a new frame (the window's layout sets it): bounds and transform follow, then the child
    // window is moved and sized, or, while the window's thread does not run, the view told its size.
    void updateFrame();

    Window* getWindow() const { return window; }
    View* getParentView() const { return parentView; }
    const Context& getContext() const { return context; }
    const Rectangle& getFrame() const { return frame; }
    const Rectangle& getBounds() const { return bounds; }
    std::uint32_t getResizeFlags() const { return resizeFlags; }
    void setResizeFlags(std::uint32_t flags) { resizeFlags = flags; }
    void setName(const String& text) { name = text; }
    const graphics::Transform<float>& getLocalTransform() const { return localTransform; }
    const graphics::Transform<float>& getWindowTransform() const { return windowTransform; }
    platform::HWND getHandle() const { return handleOfView; }
    platform::HDC getDeviceContext() const { return deviceContext; }
    bool isMouseInside() const { return mouseInside; }

    static constexpr const char* CLASS_NAME = "tessera::gui::view::class";

protected:
    // The view window procedure; the OpenGL view hands it what it does not handle itself.
    static platform::LRESULT viewProcedure(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                           platform::LPARAM lParam);
    static View* fromHandle(platform::HWND window);

    Window* window = nullptr;
    View* parentView = nullptr;
    Context context;
    Rectangle bounds;
    Rectangle frame;
    std::uint32_t resizeFlags = 0;
    String name;
    graphics::Transform<float> localTransform;
    graphics::Transform<float> windowTransform;
    platform::HWND handleOfView = nullptr;
    platform::HDC deviceContext = nullptr;
    bool mouseInside = false;

private:
    friend class Window;

    platform::LRESULT onMessage(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                platform::LPARAM lParam);
    platform::LRESULT onMouseMove(platform::HWND window, platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT onPaint(platform::HWND window);
};

} // namespace tessera::gui
