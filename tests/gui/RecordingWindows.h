#pragma once

#include "GuiTestSupport.h"

#include <tessera/gui/OpenGL.h>
#include <tessera/gui/View.h>
#include <tessera/gui/Window.h>
#include <tessera/object/Pointer.h>

#include <GL/gl.h>

#include <array>

namespace tessera::gui::test {

// A window that records its operations. It is set up as the demonstration's main window is.
class RecordingWindow : public Window {
public:
    explicit RecordingWindow(Recorder& recorder) : recorder(recorder)
    {
        setTitle("Tessera");
        setSize(Size{600.0f, 500.0f});
        minimumSize = Size{256.0f, 256.0f};
    }

    bool closeRequested() override
    {
        recorder.add({"closeRequested"});
        return keepOpenOnClose ? true : Window::closeRequested();
    }
    bool activated() override
    {
        recorder.add({"activated"});
        return Window::activated();
    }
    bool deactivated() override
    {
        recorder.add({"deactivated"});
        return Window::deactivated();
    }
    bool resized(const Size& size) override
    {
        recorder.add({"resized", 0, 0, size.width, size.height});
        return Window::resized(size);
    }
    bool draw(Context& context, const Rectangle& r) override
    {
        recorder.add({"draw", r.x, r.y, r.width, r.height});
        return true;
    }
    bool keyDown(int key) override
    {
        recorder.add({"keyDown", 0, 0, 0, 0, 0, key});
        return true;
    }
    bool keyUp(int key) override
    {
        recorder.add({"keyUp", 0, 0, 0, 0, 0, key});
        return true;
    }
    bool keyTyped(int character, std::uint32_t modifiers) override
    {
        recorder.add({"keyTyped", 0, 0, 0, 0, modifiers, character});
        return true;
    }
    bool mouseButton(const Point& point, std::uint32_t button) override
    {
        recorder.add({"windowButton", point.x, point.y, 0, 0, button});
        return true;
    }

    void setMinimum(const Size& size) { minimumSize = size; }

    Recorder& recorder;
    std::atomic<bool> keepOpenOnClose{false};
};

// A view that records its operations.
class RecordingView : public View {
public:
    RecordingView(Recorder& recorder, const Rectangle& frame) : View(frame), recorder(recorder) {}

    bool draw(Context&, const Rectangle& r) override
    {
        recorder.add({"viewDraw", r.x, r.y, r.width, r.height});
        return true;
    }
    bool resized(const Size& size) override
    {
        recorder.add({"viewResized", 0, 0, size.width, size.height});
        return true;
    }
    bool keyDown(int key) override
    {
        recorder.add({"viewKeyDown", 0, 0, 0, 0, 0, key});
        return true;
    }
    bool focusLost() override
    {
        recorder.add({"focusLost"});
        return true;
    }
    bool mouseMoved(const Point& point, std::uint32_t mouse) override
    {
        recorder.add({"mouseMoved", point.x, point.y, 0, 0, mouse});
        return true;
    }
    bool mouseButton(const Point& point, std::uint32_t button) override
    {
        recorder.add({"mouseButton", point.x, point.y, 0, 0, button});
        return true;
    }
    bool mouseEntered(const Point& point, std::uint32_t mouse) override
    {
        recorder.add({"mouseEntered", point.x, point.y, 0, 0, mouse});
        return true;
    }
    bool mouseLeft() override
    {
        recorder.add({"mouseLeft"});
        return true;
    }
    bool mouseWheel(float distance, std::uint32_t mouse) override
    {
        recorder.add({"mouseWheel", distance, 0, 0, 0, mouse});
        return true;
    }

    Recorder& recorder;
};

// An OpenGL view that clears to one colour and records what GL says while it renders.
class RecordingOpenGL : public OpenGL {
public:
    RecordingOpenGL(Recorder& recorder, const Rectangle& frame, std::array<int, 4> request = {24, 8, 24, 8})
        : OpenGL(frame), recorder(recorder)
    {
        colourBits = request[0];
        alphaBits = request[1];
        depthBits = request[2];
        stencilBits = request[3];
    }

    void render() override
    {
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        glClearColor(colour[0], colour[1], colour[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        recorder.add({"render", float(viewport[0]), float(viewport[1]), float(viewport[2]), float(viewport[3])});
    }

    void setStencilRequest(int bits) { stencilBits = bits; }

    Recorder& recorder;
    std::array<float, 3> colour{1.0f, 0.0f, 1.0f};
};

template <typename T, typename... Arguments>
Pointer<T> make(Arguments&&... arguments)
{
    return Pointer<T>::adopt(new T(std::forward<Arguments>(arguments)...));
}

} // namespace tessera::gui::test
