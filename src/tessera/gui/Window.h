#pragma once

#include <tessera/application/Looper.h>
#include <tessera/container/Chain.h>
#include <tessera/graphics/Image.h>
#include <tessera/gui/Context.h>
#include <tessera/gui/Geometry.h>
#include <tessera/gui/Monitor.h>
#include <tessera/gui/View.h>
#include <tessera/system/Signal.h>
#include <tessera/types/String.h>

#include <platform/DeviceContext.h>
#include <platform/Window.h>

#include <atomic>
#include <cstdint>

namespace tessera::gui {

// Requests a window handles itself.
constexpr std::uint32_t WINDOW_CREATE = 0x70000001;
constexpr std::uint32_t WINDOW_DESTROY = 0x70000002; // the window's other request
// Parameter "view": the View to draw.
constexpr std::uint32_t WINDOW_DRAW_VIEW = 0x70000003;
// Parameter "view": the View whose size is to be applied.
constexpr std::uint32_t WINDOW_LAYOUT_VIEW = 0x70000004;

// A top-level desktop window. It is a looper: its thread creates the system window, so the window
// procedure, painting, layout and every input operation of the window and of its views run there.
//
// Scale: a window has the content scale of the monitor it is on (getScale: 2 on a display of 192 dots per
// inch). By default the window is scaled: every size, frame and point handed to or by the window and its
// views (setSize, getFrame's size, view frames and bounds, mouse points, the tracking sizes) is in units of
// that scale, and the system window is scale times as many pixels; a window asked for 600 x 500 is 1200 x
// 1000 pixels at a scale of 2. The framebuffer of an OpenGL view is in pixels (OpenGL::getFramebufferSize),
// as are the device context and the rectangles of draw, the screen positions (the frame's x and y, the
// monitors) and getPixelSize. setScaled(false) before open makes every unit a pixel, for programs that
// size themselves. When the scale changes (the window goes to a monitor of another scale, the desktop's
// setting changes) the window applies the rectangle the system suggests, keeping its size in units, and
// calls scaleChanged; an unscaled window keeps its pixels and is only told. At a scale of 1 units and
// pixels are the same.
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

    // The title.
    String getName() const override { return title; }
    // Handles the four window requests (WINDOW_ codes); other messages go to the looper.
    bool handle(application::Message* message) override;

    // Creates the child windows of the views, in the order they were added.
    virtual bool createViews();
    // Destroys the child windows of the views.
    virtual bool destroyViews();
    // The user asked to close the window (its close box, the window manager); closes it by default.
    virtual bool closeRequested();
    // The window became active; tells the views.
    virtual bool activated();
    // The window stopped being active; tells the views.
    virtual bool deactivated();
    // The client area moved to point (screen coordinates).
    virtual bool moved(const Point& point);
    // The client area changed size; lays out the views by their FOLLOW_ flags.
    virtual bool resized(const Size& size);
    // Paints the rectangle of the client area not covered by views; does nothing by default.
    virtual bool draw(Context& context, const Rectangle& rectangle);
    // A key went down while no view had the focus (virtual-key code).
    virtual bool keyDown(int key);
    // A key went up while no view had the focus.
    virtual bool keyUp(int key);
    // A character was typed while no view had the focus, with the MODIFIER_ word.
    virtual bool keyTyped(int character, std::uint32_t modifiers);
    // The pointer moved over the client area outside the views; mouse is the mouse word.
    virtual bool mouseMoved(const Point& point, std::uint32_t mouse);
    // A button went down or up over the client area outside the views.
    virtual bool mouseButton(const Point& point, std::uint32_t button);
    // The wheel turned (120 a notch); hands it to the focus view, if there is one.
    virtual bool mouseWheel(float distance, std::uint32_t mouse);
    // The window's scale changed to scale; suggested is the outer rectangle (screen pixels) the system
    // suggested for it, which a scaled window has already taken. Does nothing by default.
    virtual bool scaleChanged(float scale, const Rectangle& suggested);
    // The desktop's monitors changed: one came or went, moved, changed its mode or its scale. Does nothing by
    // default; getMonitors() has the new list.
    virtual bool monitorsChanged();

    // Starts the looper thread and has it create the window, the views' child windows and show it; true
    // once all of them exist. False when the window could not be made, also when the looper thread ended
    // before it answered (the thread is then collected, and the window may be opened again).
    bool open();
    // Has the looper thread destroy the views' windows and the window, then ends the thread.
    bool close();
    // Adds a view (retained), creating its child window at once if the window is open; false when the
    // view already has a window or a parent.
    bool addView(View* view);
    // Takes a view out (destroying its child window) and releases it; false when it is not this window's.
    bool removeView(View* view);
    // Sets the caption; any thread.
    void setTitle(const String& text);
    // Sets the client size in pixels; any thread.
    void setSize(const Size& size);
    // The view that receives keyboard input (not counted); the view that loses it is told, null gives the
    // keys back to the window. The choice belongs to the window, not to its system window: made before
    // open() it holds once the window exists, and it outlasts a close and a reopen. It ends when the view
    // leaves the window. False (nothing changed) for a view that is not this window's: add it first.
    bool setFocusView(View* view);
    // The icon the desktop shows for the window (its task bar, switcher and caption), drawn from an image of
    // the formats and sizes of iconPixels (IconPixels.h); false, changing nothing, for another image. Before
    // open, or on the looper thread.
    bool setIcon(graphics::Image& image);
    // The window's own icon, or null while it has the stock one.
    platform::HICON getIcon() const { return icon; }
    // Shows the window without a frame over the whole of a monitor (an index of getMonitors(); -1: the one
    // it is on), or (false) back at the frame it had before. False when the window is not open or there is
    // no such monitor. Looper thread.
    bool setFullScreen(bool fullScreen, int monitor = -1);
    // Pixels per unit of the monitor the window is on: 1 at 96 dots per inch. Before open, the primary
    // monitor's as the window was last opened or constructed (1 then).
    float getScale() const { return scale; }
    // Pixels per unit of the window's sizes and points: the scale, or 1 when the window is not scaled.
    float getPixelsPerUnit() const { return scaled ? scale : 1.0f; }
    // Whether sizes and points are in units of the scale (true, the default) or in pixels. Before open
    // only: false, changing nothing, while the window exists.
    bool setScaled(bool inUnits);
    // Whether sizes and points are in units of the scale (setScaled).
    bool isScaled() const { return scaled; }
    // The client area's size in pixels.
    Size getPixelSize() const;
    // Whether setFullScreen showed the window over a monitor.
    bool isFullScreen() const { return fullScreen; }
    // The index in getMonitors() of the monitor that holds most of the window; -1 when it is not open.
    // Looper thread.
    int getMonitor() const;
    // Puts UTF-8 text on the desktop's clipboard. The window owns it from then on and its looper thread
    // hands it to other programs while the window exists, until another program takes the clipboard over.
    // False when the window is not created or the desktop refuses. Any thread.
    bool setClipboardText(const String& text);
    // The clipboard's text as UTF-8, waiting at most `timeout` milliseconds for its owner to answer; false,
    // leaving the text as it was, when the window is not created, the clipboard holds no text or no answer
    // came. Any thread.
    bool getClipboardText(String& text, std::uint32_t timeout = 2000) const;

    // The view that receives keyboard input, or null.
    View* getFocusView() const { return focusView; }
    // Whether the focus view receives the input method's pre-edit (View::setCompositionEnabled).
    bool isCompositionInWindow() const { return compositionInWindow; }
    // The views in the order they were added.
    const Chain<View>& getViews() const { return views; }
    // The client area: screen position and size.
    const Rectangle& getFrame() const { return frame; }
    // The frame as of the last completed move or resize.
    const Rectangle& getPreviousFrame() const { return previousFrame; }
    // The smallest client size the user can drag the window to.
    const Size& getMinimumSize() const { return minimumSize; }
    // The largest client size the user can drag the window to.
    const Size& getMaximumSize() const { return maximumSize; }
    // The caption.
    const String& getTitle() const { return title; }
    // Whether the system window exists; any thread.
    bool isCreated() const { return created.load(); }
    // The system window, or null; for the looper thread.
    platform::HWND getHandle() const { return handleOfWindow; }
    // The system window's device context, or null.
    platform::HDC getDeviceContext() const { return deviceContext; }
    // The window style, STYLE once created.
    std::uint32_t getStyle() const { return style; }

    // The system window class of windows.
    static constexpr const char* CLASS_NAME = "tessera::gui::window::class";
    // Caption, system menu, sizing border and maximise box.
    static constexpr std::uint32_t STYLE = 0x00CD0000;

protected:
    Chain<View> views;                   // the views, in the order added
    Rectangle frame{0, 0, 0, 0};         // the client area on the screen
    Rectangle previousFrame{0, 0, 0, 0}; // the frame of the last move or resize
    Size minimumSize{2.0f, 2.0f};        // smallest client size
    Size maximumSize{4096.0f, 4096.0f};  // largest client size
    String title;                        // the caption
    View* focusView = nullptr;           // receives keyboard input; not counted
    bool compositionInWindow = false;    // the focus view receives the pre-edit
    // Read by the opener and closer on their own threads.
    std::atomic<bool> created{false};
    system::Signal done;                     // set when a create or destroy request is done
    Context context;                         // handed to draw
    platform::HWND handleOfWindow = nullptr; // the system window
    platform::HDC deviceContext = nullptr;   // its device context
    std::uint32_t style = 0;                 // the window style
    platform::LOGPALETTE logicalPalette{};   // palette displays only
    platform::HPALETTE palette = nullptr;    // palette displays only
    platform::HICON icon = nullptr;          // owned; made by setIcon
    bool fullScreen = false;                 // shown over a monitor by setFullScreen
    float scale = 1.0f;                      // pixels per unit of the window's monitor
    bool scaled = true;                      // sizes and points in units of the scale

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
    platform::LRESULT onDpiChanged(platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT onQueryNewPalette();
    platform::LRESULT onPaletteChanged(platform::HWND window, platform::WPARAM wParam);

    bool abandonOpen();
    bool onCreateRequest();
    bool onDestroyRequest();
    bool onDrawViewRequest(application::Message* message);
    bool onLayoutViewRequest(application::Message* message);
    bool createWindow();
    bool destroyWindow();
    void createPalette();
    void applyIcon();
    void layOut(float dw, float dh);
    // Hands the input method's pre-edit to the focus view when it asked for it, else lets the method show
    // it; answers whether the focus view receives it.
    bool updateComposition();
    // The view's composition under way ends, as far as it is concerned.
    static void endComposition(View* view);

    friend class View;
};

} // namespace tessera::gui
