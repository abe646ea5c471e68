// paint: drawing with the mouse in an OpenGL view. A left drag leaves a stroke that follows it, `c`
// clears the picture, Esc (or closing the window) ends the program. The strokes are drawn every paint
// with a Canvas, in the view's pixels.
#include <tessera/application/Application.h>
#include <tessera/graphics3d/Canvas.h>
#include <tessera/gui/Input.h>
#include <tessera/gui/OpenGL.h>
#include <tessera/gui/Window.h>

#include <GL/glew.h>

#include <cstdio>
#include <vector>

using namespace tessera;

namespace {

class PaintView : public gui::OpenGL {
public:
    PaintView() : OpenGL({0, 0, 480, 360}) {}

    bool mouseButton(const gui::Point& point, std::uint32_t button) override
    {
        if (button == gui::MOUSE_LEFT) // pressed: a new stroke starts with a dot
            strokes.push_back({point});
        return invalidate();
    }
    bool mouseMoved(const gui::Point& point, std::uint32_t mouse) override
    {
        if (!(mouse & gui::MOUSE_LEFT) || strokes.empty())
            return true;
        strokes.back().push_back(point);
        return invalidate();
    }
    bool keyTyped(int character, std::uint32_t) override
    {
        if (character == 'c')
            strokes.clear();
        return invalidate();
    }
    bool keyDown(int key) override
    {
        if (key == platform::VK_ESCAPE) // ends run(); the window closes as main lets it go
            application::post(application::Application::getApplication(), application::APPLICATION_QUIT);
        return true;
    }

    void render() override
    {
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        const gui::Rectangle& size = getBounds();
        if (!canvas.begin(int(size.width), int(size.height)))
            return;
        for (const std::vector<gui::Point>& stroke : strokes)
            for (std::size_t i = 0; i < stroke.size(); ++i) {
                const gui::Point& from = stroke[i > 0 ? i - 1 : 0];
                canvas.line(from.x, from.y, stroke[i].x, stroke[i].y, {0.1f, 0.2f, 0.6f, 1.0f}, 4.0f);
            }
        canvas.end();
    }

    bool destroy() override
    {
        canvas.freeResources(); // while the GL context exists
        return OpenGL::destroy();
    }

private:
    graphics3d::Canvas canvas;
    std::vector<std::vector<gui::Point>> strokes;
};

} // namespace

int main()
{
    application::Application application;
    application.setQuitWhenLastWindowCloses(true);
    auto window = Pointer<gui::Window>::adopt(new gui::Window());
    window->setTitle("Tessera paint");
    window->setSize({480, 360});
    auto view = Pointer<PaintView>::adopt(new PaintView());
    window->addView(view);
    window->setFocusView(view); // keys go to the view
    if (!window->open()) {      // no display, for one
        std::fprintf(stderr, "paint: the window could not be opened\n");
        return 1;
    }
    application.run();
    return 0;
}
