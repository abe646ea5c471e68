#pragma once

#include <tessera/application/Looper.h>
#include <tessera/container/Chain.h>
#include <tessera/gui/Context.h>
#include <tessera/gui/Geometry.h>
#include <tessera/system/Signal.h>
#include <tessera/types/String.h>

#include <platform/DeviceContext.h>
#include <platform/Window.h>

#include <atomic>
#include <cstdint>

namespace tessera::gui {

class View;

// Requests a window handles itself.
constexpr std::uint32_t WINDOW_CREATE = 0x70000001;
constexpr std::uint32_t WINDOW_DESTROY = 0x70000002;
// Parameter "view": the View to draw.
constexpr std::uint32_t WINDOW_DRAW_VIEW = 0x70000003;
// Parameter "view": the View whose size is to be applied.
constexpr std::uint32_t WINDOW_LAYOUT_VIEW = 0x70000004;

// A top-level desktop window. It is a looper: its thread creates the system window, so the window
// procedure, painting, layout and every input operation of the window and of its views run there.
//
// Threads: open and close are called from another thread (they block until the looper thread has done
// the work); setTitle and setSize from any thread; everything else runs on the looper thread. The window
// and its views are not locked. Destroying a window whose thread runs closes it first, but only once the
// subclass's part is gone: a subclass whose overrides that thread calls closes the window in its own
// destructor, or its owner closes it before the last release.
class Window : public application::Looper {
    TESSERA_CLASS(application::Looper, "Window")

public:
    Window() = default;
    ~Window() override;

    String getName() const override { return title; }
    bool handle(application::Message* message) override;

    virtual bool createViews();
    virtual bool destroyViews();
    virtual bool closeRequested();
    virtual bool activated();
    virtual bool deactivated();
    virtual bool moved(const Point& point);
    virtual bool resized(const Size& size);
    virtual bool draw(Context& context, const Rectangle& rectangle);
    virtual bool keyDown(int key);
    virtual bool keyUp(int key);
    virtual bool keyTyped(int character, std::uint32_t modifiers);
    virtual bool mouseMoved(const Point& point, std::uint32_t mouse);
    virtual bool mouseButton(const Point& point, std::uint32_t button);
    virtual bool mouseWheel(float distance, std::uint32_t mouse);

    // Starts the looper thread and has it create the window, the views' child windows and show it; true
    // once all of them exist.
    bool open();
    // Has the looper thread destroy the views' windows and the window, then ends the thread.
    bool close();
    bool addView(View* view);
    bool removeView(View* view);
    void setTitle(const String& text);
    void setSize(const Size& size);
    // The view that receives keyboard input (not counted); the view that loses it is told.
    void setFocusView(View* view);

    View* getFocusView() const { return focusView; }
    const Chain<View>& getViews() const { return views; }
    const Rectangle& getFrame() const { return frame; }
    const Rectangle& getPreviousFrame() const { return previousFrame; }
    const Size& getMinimumSize() const { return minimumSize; }
    const Size& getMaximumSize() const { return maximumSize; }
    const String& getTitle() const { return title; }
    bool isCreated() const { return created.load(); }
    platform::HWND getHandle() const { return handleOfWindow; }
    platform::HDC getDeviceContext() const { return deviceContext; }
    std::uint32_t getStyle() const { return style; }

    static constexpr const char* CLASS_NAME = "tessera::gui::window::class";
    static constexpr std::uint32_t STYLE = 0x00CD0000;

protected:
    Chain<View> views;
    Rectangle frame{0, 0, 0, 0};
    Rectangle previousFrame{0, 0, 0, 0};
    Size minimumSize{2.0f, 2.0f};
    Size maximumSize{4096.0f, 4096.0f};
    String title;
    View* focusView = nullptr;
    // Read by the opener and closer on their own threads.
    std::atomic<bool> created{false};
    system::Signal done;
    Context context;
    platform::HWND handleOfWindow = nullptr;
    platform::HDC deviceContext = nullptr;
    std::uint32_t style = 0;
    platform::LOGPALETTE logicalPalette{};
    platform::HPALETTE palette = nullptr;

private:
    static platform::LRESULT windowProcedure(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                             platform::LPARAM lParam);
    static Window* fromHandle(platform::HWND window);
    platform::LRESULT onMessage(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                platform::LPARAM lParam);
    platform::LRESULT onMinMaxInfo(platform::LPARAM lParam);
    platform::LRESULT onMove(platform::HWND window);
    platform::LRESULT onSize(platform::HWND window);
    platform::LRESULT onPaint(platform::HWND window);
    platform::LRESULT onQueryNewPalette();
    platform::LRESULT onPaletteChanged(platform::HWND window, platform::WPARAM wParam);

    bool onCreateRequest();
    bool onDestroyRequest();
    bool onDrawViewRequest(application::Message* message);
    bool onLayoutViewRequest(application::Message* message);
    bool createWindow();
    bool destroyWindow();
    void createPalette();
    void layOut(float dw, float dh);
};

} // namespace tessera::gui
