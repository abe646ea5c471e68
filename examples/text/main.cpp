// text: fonts from the font factory, drawn in an OpenGL view with a Canvas, and a small text field. The
// factory scans a folder of font files and builds the best match for a family at a pixel size; the canvas
// draws UTF-8 text in one call (Latin, Cyrillic and symbols alike, with the face's kerning), in a colour and
// aligned to a point, from the glyph pages the font fills as new characters appear. The field has the
// keyboard focus from the start: typed characters go in at its end, Backspace takes the last one out,
// Ctrl+C copies the whole field (it has no selection) and Ctrl+V pastes the clipboard's text. Every change
// is printed as "field: <text>". Closing the window ends the program.
// Usage: text [font folder] (default /usr/share/fonts/truetype/dejavu)
#include <tessera/application/Application.h>
#include <tessera/freetype/Descriptor.h>
#include <tessera/freetype/Font.h>
#include <tessera/freetype/FontFactory.h>
#include <tessera/graphics3d/Canvas.h>
#include <tessera/gui/Input.h>
#include <tessera/gui/OpenGL.h>
#include <tessera/gui/Window.h>
#include <tessera/object/Exception.h>

#include <GL/glew.h>

#include <cstdio>
#include <string>

using namespace tessera;

namespace {

constexpr const char* family = "DejaVu Sans";
constexpr const char* line = "Tessera \u2014 \u0416\u0436 \u20AC";
constexpr float WIDTH = 480.0f;
constexpr float HEIGHT = 160.0f;
// The field's box.
constexpr float FIELD_X = 20.0f, FIELD_Y = 100.0f, FIELD_WIDTH = 440.0f, FIELD_HEIGHT = 40.0f;
constexpr float PADDING = 8.0f;
// Enough for a line of the field; a longer paste is cut.
constexpr std::size_t FIELD_LIMIT = 200;

constexpr char32_t BACKSPACE = 0x08;
constexpr char32_t CONTROL_C = 0x03; // what Ctrl+C types
constexpr char32_t CONTROL_V = 0x16;

// Both Control keys.
constexpr std::uint32_t CONTROL = gui::MODIFIER_LEFT_CONTROL | gui::MODIFIER_RIGHT_CONTROL;

class TextView : public gui::OpenGL {
public:
    TextView(freetype::Font* lineFont, freetype::Font* fieldFont)
        : OpenGL({0, 0, WIDTH, HEIGHT}), lineFont(lineFont), fieldFont(fieldFont)
    {
    }

    void render() override
    {
        glClearColor(0.1f, 0.1f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (!canvas.begin(int(WIDTH), int(HEIGHT)))
            return;
        canvas.text(lineFont, line, 20.0f, 64.0f, {1.0f, 0.9f, 0.3f, 1.0f}, graphics3d::Canvas::BASELINE);
        canvas.fillRectangle(FIELD_X, FIELD_Y, FIELD_WIDTH, FIELD_HEIGHT, {0.05f, 0.05f, 0.1f, 1.0f});
        canvas.strokeRectangle(FIELD_X, FIELD_Y, FIELD_WIDTH, FIELD_HEIGHT, {0.5f, 0.7f, 1.0f, 1.0f}, 2.0f);
        // The end of a text wider than the field, where typing goes on.
        const std::string shown = visibleTail();
        const float middle = FIELD_Y + FIELD_HEIGHT / 2.0f;
        const float width = canvas.text(fieldFont, shown, FIELD_X + PADDING, middle, {1.0f, 1.0f, 1.0f, 1.0f},
                                        graphics3d::Canvas::MIDDLE);
        const float caret = FIELD_X + PADDING + width + 1.0f;
        canvas.line(caret, FIELD_Y + 8.0f, caret, FIELD_Y + FIELD_HEIGHT - 8.0f, {0.5f, 0.7f, 1.0f, 1.0f}, 2.0f);
        canvas.end();
    }

    bool keyTyped(int character, std::uint32_t modifiers) override
    {
        const auto code = static_cast<char32_t>(character);
        const bool control = (modifiers & CONTROL) != 0;
        if (code == BACKSPACE) {
            if (field.empty())
                return true;
            field.pop_back();
        } else if (code == CONTROL_C || (control && (code == U'c' || code == U'C'))) {
            getWindow()->setClipboardText(utf8Of(field).c_str());
            return true;
        } else if (code == CONTROL_V || (control && (code == U'v' || code == U'V'))) {
            String pasted;
            if (!getWindow()->getClipboardText(pasted))
                return true;
            append(platform::codePointsOfUtf8(std::string_view(pasted.getText(), pasted.getLength())));
        } else if (code >= 0x20 && code != 0x7F && !control) {
            append(std::u32string(1, code));
        } else {
            return false; // Enter, Tab, Escape and the like are not the field's
        }
        std::printf("field: %s\n", utf8Of(field).c_str());
        std::fflush(stdout);
        return invalidate();
    }

    bool destroy() override
    {
        canvas.freeResources(); // while the GL context exists
        return OpenGL::destroy();
    }

private:
    // Line breaks and tabs of pasted text become spaces; other control characters are dropped.
    void append(const std::u32string& text)
    {
        for (char32_t code : text) {
            if (field.size() >= FIELD_LIMIT)
                break;
            if (code == U'\n' || code == U'\r' || code == U'\t')
                code = U' ';
            if (code >= 0x20 && code != 0x7F)
                field.push_back(code);
        }
    }

    static std::string utf8Of(const std::u32string& text)
    {
        std::string bytes;
        for (char32_t code : text)
            platform::appendUtf8(bytes, code);
        return bytes;
    }

    std::string visibleTail() const
    {
        const float room = FIELD_WIDTH - 2.0f * PADDING - 4.0f;
        std::size_t first = 0;
        std::string shown = utf8Of(field);
        while (first < field.size() && graphics3d::Canvas::textWidth(*fieldFont, shown) > room)
            shown = utf8Of(field.substr(++first));
        return shown;
    }

    Pointer<freetype::Font> lineFont;
    Pointer<freetype::Font> fieldFont;
    graphics3d::Canvas canvas;
    std::u32string field; // code points
};

} // namespace

int main(int argc, char** argv)
{
    const char* folder = argc > 1 ? argv[1] : "/usr/share/fonts/truetype/dejavu";
    Pointer<freetype::Font> lineFont;
    Pointer<freetype::Font> fieldFont;
    try {
        freetype::FontFactory factory;
        factory.scan(folder);
        // The default style picks the family's upright face, which DejaVu Sans calls "Book".
        lineFont = Pointer<freetype::Font>::adopt(factory.createFont(freetype::Descriptor(family, 40.0f, 40.0f)));
        fieldFont = Pointer<freetype::Font>::adopt(factory.createFont(freetype::Descriptor(family, 22.0f, 22.0f)));
    } catch (const Exception& error) {
        std::fprintf(stderr, "text: %s\n", error.toString().getText()); // it names the folder and the font
        return 1;
    }
    std::printf("font %s, atlas %d x %d, glyph pages of %d x %d\n", lineFont->getName().getText(),
                lineFont->getAtlas().getWidth(), lineFont->getAtlas().getHeight(), lineFont->getPageSide(),
                lineFont->getPageSide());
    std::fflush(stdout);

    application::Application application;
    application.setQuitWhenLastWindowCloses(true);
    auto window = Pointer<gui::Window>::adopt(new gui::Window());
    window->setTitle("Tessera text");
    window->setSize({WIDTH, HEIGHT});
    auto view = Pointer<TextView>::adopt(new TextView(lineFont, fieldFont));
    window->addView(view);
    window->setFocusView(view); // the field takes the keys from the first one
    if (!window->open()) {      // no display, for one
        std::fprintf(stderr, "text: the window could not be opened\n");
        return 1;
    }
    application.run();
    return 0;
}
