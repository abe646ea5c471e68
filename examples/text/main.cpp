// text: a font from the font factory, drawn in an OpenGL view with a Canvas. The factory scans a folder
// of font files and builds the best match for a family at a pixel size; the canvas draws a line of it in
// one call, in a colour and aligned to a point, from the font's glyph atlas. Closing the window ends the
// program. Usage: text [font folder] (default /usr/share/fonts/truetype/dejavu)
#include <tessera/application/Application.h>
#include <tessera/freetype/Descriptor.h>
#include <tessera/freetype/Font.h>
#include <tessera/freetype/FontFactory.h>
#include <tessera/graphics3d/Canvas.h>
#include <tessera/gui/OpenGL.h>
#include <tessera/gui/Window.h>
#include <tessera/object/Exception.h>

#include <GL/glew.h>

#include <cstdio>

using namespace tessera;

namespace {

constexpr const char* family = "DejaVu Sans";
constexpr const char* line = "Hello, Tessera!";

class TextView : public gui::OpenGL {
public:
    explicit TextView(freetype::Font* font) : OpenGL({0, 0, 480, 120}), font(font) {}

    void render() override
    {
        glClearColor(0.1f, 0.1f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (!canvas.begin(480, 120))
            return;
        canvas.text(font, line, 20.0f, 72.0f, {1.0f, 0.9f, 0.3f, 1.0f}, graphics3d::Canvas::BASELINE);
        canvas.end();
    }

    bool destroy() override
    {
        canvas.freeResources(); // while the GL context exists
        return OpenGL::destroy();
    }

private:
    Pointer<freetype::Font> font;
    graphics3d::Canvas canvas;
};

} // namespace

int main(int argc, char** argv)
{
    const char* folder = argc > 1 ? argv[1] : "/usr/share/fonts/truetype/dejavu";
    Pointer<freetype::Font> font;
    try {
        freetype::FontFactory factory;
        factory.scan(folder);
        // The default style picks the family's upright face, which DejaVu Sans calls "Book".
        freetype::Descriptor wanted(family, 40.0f, 40.0f);
        font = Pointer<freetype::Font>::adopt(factory.createFont(wanted));
    } catch (const Exception& error) {
        std::fprintf(stderr, "text: %s\n", error.toString().getText()); // it names the folder and the font
        return 1;
    }
    if (!font) {
        std::fprintf(stderr, "font \"%s\" in %s: too large for its atlas\n", family, folder);
        return 1;
    }
    std::printf("font %s, atlas %d x %d\n", font->getName().getText(), font->getAtlas().getWidth(),
                font->getAtlas().getHeight());
    std::fflush(stdout);

    application::Application application;
    application.setQuitWhenLastWindowCloses(true);
    auto window = Pointer<gui::Window>::adopt(new gui::Window());
    window->setTitle("Tessera text");
    window->setSize({480, 120});
    auto view = Pointer<TextView>::adopt(new TextView(font));
    window->addView(view);
    if (!window->open()) { // no display, for one
        std::fprintf(stderr, "text: the window could not be opened\n");
        return 1;
    }
    application.run();
    return 0;
}
