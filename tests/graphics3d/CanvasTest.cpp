#include "support/RenderGlFixture.h"

#include <tessera/freetype/Descriptor.h>
#include <tessera/freetype/Font.h>
#include <tessera/freetype/FontFactory.h>
#include <tessera/graphics/Bitmap.h>
#include <tessera/graphics3d/Canvas.h>
#include <tessera/graphics3d/ColourMaterial.h>
#include <tessera/graphics3d/Mode.h>
#include <tessera/graphics3d/Texture2D.h>
#include <tessera/object/Pointer.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

using namespace tessera::graphics3d;
using tessera::Pointer;
using tessera::String;
using Colour = Canvas::Colour;

using CanvasTest = RenderGlFixture;

namespace {

// The fixture's window: 64 x 64 pixels.
constexpr int SIDE = 64;
constexpr Colour RED{1, 0, 0, 1};
constexpr Colour GREEN{0, 1, 0, 1};
constexpr Colour BLUE{0, 0, 1, 1};
constexpr Colour WHITE{1, 1, 1, 1};

// A frame read back, addressed as the canvas addresses it: (0, 0) at the top left.
class Frame {
public:
    Frame() : pixels(tessera::test::readFrame(SIDE, SIDE)) {}
    const unsigned char* at(int x, int y) const { return &pixels[((SIDE - 1 - y) * SIDE + x) * 4]; }
    std::string colour(int x, int y) const
    {
        const unsigned char* p = at(x, y);
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }
    // The smallest box holding every pixel whose red is above half: left, top, right, bottom (inclusive).
    std::array<int, 4> litBox() const
    {
        std::array<int, 4> box{SIDE, SIDE, -1, -1};
        for (int y = 0; y < SIDE; ++y)
            for (int x = 0; x < SIDE; ++x)
                if (at(x, y)[0] > 128)
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
        return box;
    }

private:
    std::vector<unsigned char> pixels;
};

void clearToBlack()
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

Pointer<tessera::freetype::Font> dejaVu(float size)
{
    tessera::freetype::FontFactory factory;
    factory.scan("/usr/share/fonts/truetype/dejavu");
    return Pointer<tessera::freetype::Font>::adopt(
        factory.createFont(tessera::freetype::Descriptor("DejaVu Sans", size, size)));
}

} // namespace

// Shapes cover exactly the pixels of their rectangles: a point of the table is inside (its colour) or
// just outside (black) what was drawn.
TEST_F(CanvasTest, ShapesCoverTheirPixels)
{
    static_assert(WIDTH == SIDE && HEIGHT == SIDE);
    clearToBlack();
    Pointer<Canvas> canvas = Pointer<Canvas>::adopt(new Canvas());
    ASSERT_TRUE(canvas->begin(WIDTH, HEIGHT));
    canvas->fillRectangle(8, 4, 16, 8, RED);
    canvas->strokeRectangle(30, 30, 20, 20, GREEN, 2);
    canvas->line(4, 56, 28, 56, BLUE, 2);
    canvas->line(56, 4, 56, 20, WHITE, 2);
    canvas->end();

    struct Case {
        int x, y;
        const char* colour;
        const char* what;
    };
    const Case cases[] = {
        {8, 4, "255,0,0", "the fill's top left pixel"},
        {23, 11, "255,0,0", "the fill's bottom right pixel"},
        {24, 4, "0,0,0", "right of the fill"},
        {8, 12, "0,0,0", "below the fill"},
        {7, 4, "0,0,0", "left of the fill"},
        {30, 30, "0,255,0", "the outline's corner"},
        {31, 40, "0,255,0", "the outline's left edge, two pixels wide"},
        {32, 40, "0,0,0", "inside the outline"},
        {49, 49, "0,255,0", "the outline's far corner"},
        {50, 50, "0,0,0", "past the outline"},
        {10, 55, "0,0,255", "the line, above its middle"},
        {10, 56, "0,0,255", "the line, below its middle"},
        {10, 57, "0,0,0", "below the line"},
        {3, 56, "0,0,255", "the square end: half the width before the start"},
        {2, 56, "0,0,0", "before the line's end"},
        {28, 56, "0,0,255", "the square end: half the width past the end"},
        {29, 56, "0,0,0", "past the line's end"},
        {55, 10, "255,255,255", "the vertical line"},
        {57, 10, "0,0,0", "right of the vertical line"},
    };
    Frame frame;
    for (const Case& c : cases)
        EXPECT_EQ(frame.colour(c.x, c.y), c.colour) << c.what << " at " << c.x << ", " << c.y;
}

// Translucent colours blend over what is there, even where a mode left depth testing on; the whole
// texture is drawn with its first row at the top, tinted by the colour.
TEST_F(CanvasTest, BlendsOverTheFrameAndDrawsImagesUprightAndTinted)
{
    Pointer<Mode> depth = Pointer<Mode>::adopt(new Mode());
    depth->depthWrite = true;
    context->modeStack.set(depth);
    clearToBlack();
    auto* bitmap = new tessera::graphics::Bitmap(tessera::graphics::RGBA8, 2, 2);
    const unsigned char pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::memcpy(bitmap->lock(), pixels, sizeof pixels);
    bitmap->unlock();
    Pointer<tessera::graphics::Image> image = Pointer<tessera::graphics::Image>::adopt(bitmap);
    Pointer<Texture2D> texture = Pointer<Texture2D>::adopt(Texture2D::create(image, 1));

    Pointer<Canvas> canvas = Pointer<Canvas>::adopt(new Canvas());
    ASSERT_TRUE(canvas->begin(WIDTH, HEIGHT));
    canvas->image(texture, 0, 0, 32, 32);
    canvas->image(texture, 32, 32, 32, 32, Colour{0.5f, 0.5f, 0.5f, 1.0f});
    canvas->fillRectangle(32, 0, 32, 32, Colour{1, 1, 1, 0.5f});
    canvas->end();

    Frame frame;
    EXPECT_EQ(frame.colour(4, 4), "255,0,0") << "the image's first row at the top";
    EXPECT_EQ(frame.colour(28, 4), "0,255,0");
    EXPECT_EQ(frame.colour(4, 28), "0,0,255");
    EXPECT_EQ(frame.colour(28, 28), "255,255,255");
    const unsigned char* tinted = frame.at(36, 36);
    EXPECT_NEAR(tinted[0], 128, 2) << "tinted by half";
    EXPECT_EQ(tinted[1], 0);
    const unsigned char* half = frame.at(40, 10);
    EXPECT_NEAR(half[0], 128, 2) << "half white over black";
    EXPECT_NEAR(half[2], 128, 2);
}

// One call draws text: its box follows the alignment, its glyphs sit inside it, and its width is the
// pen's advance.
TEST_F(CanvasTest, TextFollowsItsAlignment)
{
    Pointer<tessera::freetype::Font> font = dejaVu(16);
    const float width = Canvas::textWidth(*font, "HH");
    const float ascent = Canvas::ascent(*font);
    ASSERT_GT(width, 10.0f);
    ASSERT_GT(ascent, 8.0f);
    struct Case {
        std::uint32_t align;
        float x, y;
        float left, top; // where the text's box then starts
    };
    const Case cases[] = {
        {Canvas::LEFT | Canvas::TOP, 4, 4, 4, 4},
        {Canvas::CENTRE | Canvas::TOP, 32, 4, 32 - width / 2, 4},
        {Canvas::RIGHT | Canvas::BASELINE, 60, 40, 60 - width, 40 - ascent},
        {Canvas::LEFT | Canvas::MIDDLE, 4, 32, 4, 32 - ascent / 2},
        {Canvas::LEFT | Canvas::BOTTOM, 4, 60, 4, 60 - Canvas::descent(*font) - ascent},
    };
    Pointer<Canvas> canvas = Pointer<Canvas>::adopt(new Canvas());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        clearToBlack();
        ASSERT_TRUE(canvas->begin(WIDTH, HEIGHT));
        EXPECT_EQ(canvas->text(font, "HH", c.x, c.y, RED, c.align), width);
        canvas->end();
        std::array<int, 4> box = Frame().litBox();
        ASSERT_GE(box[2], 0) << "nothing drawn";
        // The capital H fills its height from the baseline to the ascent, and nearly all of its advance.
        EXPECT_NEAR(box[0], c.left, 2.5f);
        EXPECT_NEAR(box[1], c.top, 1.0f);
        EXPECT_NEAR(box[3] + 1, c.top + ascent, 1.0f);
        EXPECT_NEAR(box[2] + 1, c.left + width, 3.5f);
    }
}

// Outside begin and end nothing is drawn; end leaves the matrices and culling as they were and makes
// the next material apply again, since the canvas changed the current colour.
TEST_F(CanvasTest, EndRestoresWhatTheViewSet)
{
    Pointer<Canvas> canvas = Pointer<Canvas>::adopt(new Canvas());
    EXPECT_FALSE(canvas->begin(0, HEIGHT));
    EXPECT_FALSE(canvas->isDrawing());
    clearToBlack();
    canvas->fillRectangle(0, 0, WIDTH, HEIGHT, RED);
    EXPECT_EQ(Frame().colour(10, 10), "0,0,0") << "drawn without begin";

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslatef(0.25f, 0.5f, 0.0f);
    context->matrixStack.setMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(2.0f, 3.0f, 1.0f);
    context->setCulling(2);
    Pointer<ColourMaterial> material = Pointer<ColourMaterial>::adopt(new ColourMaterial());
    material->setAmbient(0.0f, 0.0f, 1.0f, 1.0f);
    context->materialStack.set(material);

    ASSERT_TRUE(canvas->begin(WIDTH, HEIGHT));
    canvas->fillRectangle(0, 0, WIDTH, HEIGHT, RED);
    canvas->end();
    EXPECT_EQ(Frame().colour(10, 10), "255,0,0") << "culling is off while drawing";

    GLfloat projection[16], modelView[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    EXPECT_EQ(projection[12], 0.25f);
    EXPECT_EQ(projection[13], 0.5f);
    EXPECT_EQ(modelView[0], 2.0f);
    EXPECT_EQ(modelView[5], 3.0f);
    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(context->matrixStack.mode, GLenum(GL_MODELVIEW));
    EXPECT_TRUE(enabled(GL_CULL_FACE));
    EXPECT_EQ(context->materialStack.current, nullptr);
    context->materialStack.set(material);
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_EQ(current[2], 1.0f) << "the material's colour is current again";
    EXPECT_EQ(current[0], 0.0f);
    context->setCulling(0);
}

namespace {

// Lit pixels (red above half) in the frame.
int litPixels(const Frame& frame)
{
    int lit = 0;
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x)
            lit += frame.at(x, y)[0] > 128;
    return lit;
}

} // namespace

// Text is UTF-8: Cyrillic and a symbol come from the font's glyph pages, measured with the face's kerning;
// a malformed byte measures as U+FFFD, as the strings' decoder takes it.
TEST_F(CanvasTest, Utf8TextIsMeasuredByCodePointWithKerning)
{
    Pointer<tessera::freetype::Font> font = dejaVu(16);
    auto advance = [&](char32_t code) { return font->getPageGlyph(code).advanceX; };
    auto kerning = [&](char32_t a, char32_t b) {
        return font->getKerning(font->getPageGlyph(a).index, font->getPageGlyph(b).index);
    };
    EXPECT_FLOAT_EQ(Canvas::textWidth(*font, "\xD0\x96\xE2\x82\xAC"), advance(U'\u0416') + advance(U'\u20AC'));
    ASSERT_LT(kerning(U'A', U'V'), 0.0f);
    EXPECT_FLOAT_EQ(Canvas::textWidth(*font, "AV"), advance(U'A') + advance(U'V') + kerning(U'A', U'V'));
    EXPECT_LT(Canvas::textWidth(*font, "AV"), Canvas::textWidth(*font, "A") + Canvas::textWidth(*font, "V"));
    EXPECT_FLOAT_EQ(Canvas::textWidth(*font, std::string("A\xFF")), Canvas::textWidth(*font, "A\xEF\xBF\xBD"));
    EXPECT_FLOAT_EQ(Canvas::textWidth(*font, String("A\xC3")), Canvas::textWidth(*font, "A\xEF\xBF\xBD"));
    EXPECT_EQ(Canvas::textWidth(*font, ""), 0.0f);
    EXPECT_EQ(Canvas::textWidth(*font, static_cast<const char*>(nullptr)), 0.0f);
}

// Glyphs added to a page after it was uploaded reach the screen: the page goes up again when it changed.
// A code point the face lacks draws the replacement glyph, not nothing.
TEST_F(CanvasTest, NewGlyphsOnAnUploadedPageAndTheReplacementGlyphAreDrawn)
{
    Pointer<tessera::freetype::Font> font = dejaVu(16);
    Pointer<Canvas> canvas = Pointer<Canvas>::adopt(new Canvas());
    struct Case {
        const char* text;
        const char* what;
    };
    const Case cases[] = {
        {"\xD0\x96", "the first glyph of a page"},
        {"\xD0\xA9", "a glyph added to the page after its upload"},
        {"\xE2\x82\xAC\xD0\x96", "one more, beside the first"},
        {"\xF4\x8F\xBF\xBD", "U+10FFFD, which the face lacks"},
        {"\xF0\x9F\x98\x80", "a face glyph of the upper planes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearToBlack();
        ASSERT_TRUE(canvas->begin(WIDTH, HEIGHT));
        const float width = canvas->text(font, c.text, 4, 4, RED);
        canvas->end();
        EXPECT_GT(width, 4.0f);
        Frame frame;
        EXPECT_GT(litPixels(frame), 12);
        std::array<int, 4> box = frame.litBox();
        EXPECT_GE(box[0], 3);
        EXPECT_LE(box[2], 4 + int(width) + 1);
    }
    EXPECT_EQ(font->getPageCount(), 1);

    // Freed with the other resources, the pages go up again at the next draw.
    canvas->freeResources();
    clearToBlack();
    ASSERT_TRUE(canvas->begin(WIDTH, HEIGHT));
    canvas->text(font, String("\xD0\xA9"), 4, 4, RED);
    canvas->end();
    EXPECT_GT(litPixels(Frame()), 12);
}
