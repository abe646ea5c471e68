#pragma once

#include <tessera/math/Matrix4.h>
#include <tessera/math/Vector4.h>
#include <tessera/object/Object.h>
#include <tessera/object/Pointer.h>
#include <tessera/types/String.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessera::freetype {
class Font;
}

namespace tessera::graphics3d {

class Context;
class Mode;
class Shader;
class Texture2D;

// Drawing in two dimensions over whatever a view has drawn: filled and outlined rectangles, lines,
// textures and text, in pixels with (0, 0) at the top left corner and y growing downwards. Every call
// between begin and end draws at once, blended by alpha over what is there, without depth; colours are
// (red, green, blue, alpha) from 0 to 1.
//
// All state goes through the render context's stacks (a mode, two fixed-function shaders, unit 0 of
// the texture stack), so the caches stay true and a mesh drawn afterwards finds the state it expects;
// end puts the projection and model-view matrices back as they were.
//
// Text is UTF-8 (a String, std::string or NUL-terminated bytes); a malformed sequence draws U+FFFD, as
// platform::codePointsOfUtf8 decodes it. Glyphs come from the Font's glyph pages by code point, spaced by
// the face's kerning; a code point the face lacks draws the face's replacement glyph. Each page a text
// uses is uploaded as a texture when first drawn and again when glyphs were added to it since, and kept
// (with a reference to the font) until freeResources or the canvas goes. Measuring and drawing render new
// glyphs through FreeType, so they throw the font's AtlasFullException when its pages cannot take a
// glyph; nothing is drawn then.
//
// Threads: made, used and destroyed on the thread whose GL context draws (an OpenGL view's window
// thread, inside render). The GL resources are made at the first begin and freed by freeResources or
// the destructor, either of which must run while that context is current: call freeResources (or
// release the canvas) in the view's destroy, before OpenGL::destroy. A canvas may be a member by value.
class Canvas : public Object {
    TESSERA_CLASS(Object, "Canvas")

public:
    // A colour: red, green, blue, alpha.
    using Colour = Vector4<float>;

    // Horizontal alignment of text to its point (one of the three).
    static constexpr std::uint32_t LEFT = 0x0;
    // The text's middle at x.
    static constexpr std::uint32_t CENTRE = 0x1;
    // The text ends at x.
    static constexpr std::uint32_t RIGHT = 0x2;
    // Vertical alignment (one of the four): y is the top of the capital letters.
    static constexpr std::uint32_t TOP = 0x0;
    // y is halfway up the capital letters.
    static constexpr std::uint32_t MIDDLE = 0x10;
    // y is the baseline.
    static constexpr std::uint32_t BASELINE = 0x20;
    // y is the lowest point of the descenders.
    static constexpr std::uint32_t BOTTOM = 0x40;

    Canvas();
    ~Canvas() override;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Starts drawing over a surface of width x height pixels (an OpenGL view's getBounds() size) with
    // the calling thread's render context; false, drawing nothing until the next begin, when the thread
    // has no GL context or the size is not positive. The canvas draws with the fixed pipeline: in a
    // core-profile context begin throws UnsupportedFeatureException, touching no GL state.
    bool begin(int width, int height);
    // Ends drawing: the matrices as they were before begin, culling as it was.
    void end();
    // Frees the GL resources (mode, shaders, the fonts' atlases) and lets go of the fonts, with the
    // context current; the next begin makes them again.
    void freeResources();

    // Fills the rectangle whose top left corner is (x, y).
    void fillRectangle(float x, float y, float width, float height, const Colour& colour);
    // Outlines the rectangle with lines of the given width drawn inside its edge.
    void strokeRectangle(float x, float y, float width, float height, const Colour& colour, float lineWidth = 1.0f);
    // A line from (x0, y0) to (x1, y1), width pixels wide, its ends squared off half the width beyond the
    // points, so that lines joined end to end (a stroke) leave no gap; a point gives a square.
    void line(float x0, float y0, float x1, float y1, const Colour& colour, float width = 1.0f);
    // The whole texture in the rectangle, its first row at the top, its colours multiplied by the tint.
    void image(Texture2D* texture, float x, float y, float width, float height,
               const Colour& tint = Colour{1.0f, 1.0f, 1.0f, 1.0f});
    // The UTF-8 text at (x, y) in the font's pixels, aligned by a horizontal and a vertical value ORed
    // together (LEFT | TOP by default); glyphs sit on whole pixels. Answers the width of the text: how far
    // the pen moved, kerning included.
    float text(freetype::Font* font, const String& text, float x, float y, const Colour& colour,
               std::uint32_t align = LEFT | TOP);
    // The same for NUL-terminated UTF-8 text, which copies nothing (an overlay drawn every frame).
    float text(freetype::Font* font, const char* text, float x, float y, const Colour& colour,
               std::uint32_t align = LEFT | TOP);
    // The same for a UTF-8 std::string.
    float text(freetype::Font* font, const std::string& text, float x, float y, const Colour& colour,
               std::uint32_t align = LEFT | TOP);

    // How far the pen moves over the UTF-8 text, kerning included; needs no GL.
    static float textWidth(const freetype::Font& font, const String& text);
    // How far the pen moves over NUL-terminated UTF-8 text.
    static float textWidth(const freetype::Font& font, const char* text);
    // How far the pen moves over a UTF-8 std::string.
    static float textWidth(const freetype::Font& font, const std::string& text);
    // From the baseline up to the top of the capital letters, in pixels.
    static float ascent(const freetype::Font& font);
    // From the baseline down to the lowest descender, in pixels.
    static float descent(const freetype::Font& font);

    // Whether drawing is on (between a successful begin and end).
    bool isDrawing() const { return drawing; }
    // The projection begin loads: pixels of the surface, y down.
    const Matrix4<float>& getProjection() const { return projection; }

private:
    // A font's glyph pages as textures, each with the page version it shows.
    struct FontTextures {
        Pointer<freetype::Font> font;
        std::vector<Pointer<Texture2D>> pages;
        std::vector<std::uint32_t> versions;
    };

    void prepare();
    Texture2D* pageTexture(freetype::Font* font, int page);
    float drawText(freetype::Font* font, std::string_view text, float x, float y, const Colour& colour,
                   std::uint32_t align);
    void useFlat(const Colour& colour);
    void useTexture(Texture2D* texture, const Colour& colour);
    static void quad(float x0, float y0, float x1, float y1);

    Context* context = nullptr;
    bool drawing = false;
    bool culling = false;
    Matrix4<float> projection = Matrix4<float>::identity();
    Pointer<Mode> mode;
    Pointer<Shader> flat;
    Pointer<Shader> textured;
    std::vector<FontTextures> fonts;
};

} // namespace tessera::graphics3d
