/*
 * Draws rectangles, lines, images and text as immediate-mode quads in pixel coordinates. begin
 * saves the matrices and sets up the projection and blending; a drawing call then selects the flat
 * or the textured shader through the context's stacks, sets the colour and emits its quads; end
 * restores what begin saved. Text takes two passes: layOut places the glyphs, then drawText emits
 * them page by page from textures that pageTexture keeps in step with the font. Outside begin and
 * end nothing is drawn, but text still answers its width.
 */
#include <tessera/graphics3d/Canvas.h>

#include <tessera/freetype/Font.h>
#include <tessera/graphics/Bitmap.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/FixedShader.h>
#include <tessera/graphics3d/Mode.h>
#include <tessera/graphics3d/Texture2D.h>
#include <tessera/graphics3d/TextureShader.h>

#include <platform/Utf8.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessera::graphics3d {

namespace {

// Untextured drawing: no lighting, no 2-D texture on unit 0 whoever left them on. Immediate mode
// needs no client array.
class FlatShader : public FixedShader {
public:
    FlatShader() : FixedShader(0) {}
    ~FlatShader() override { leaveShaderStack(); }
    void bind() override
    {
        glDisable(GL_LIGHTING);
        // GLEW leaves this pointer null when the driver has no multitexturing; there is then one
        // unit and nothing to select.
        if (glActiveTexture)
            glActiveTexture(GL_TEXTURE0);
        glDisable(GL_TEXTURE_2D);
    }
};

// Unit 0's 2-D texture modulating the current colour, without lighting.
class TintShader : public TextureShader {
public:
    // The mask is empty because texture coordinates come from glTexCoord2f, not from a client
    // array.
    TintShader() : TextureShader(0) { setArrayMask(0); }
    ~TintShader() override { leaveShaderStack(); }
    void bind() override
    {
        glDisable(GL_LIGHTING);
        TextureShader::bind();
    }
};

// One glyph of a line of text, the pen where it starts.
struct PlacedGlyph {
    freetype::Font::PageGlyph glyph;
    float pen = 0.0f;
};

// Decodes the UTF-8 text and places its glyphs along the pen, kerning between neighbours; answers the
// width. Glyphs not yet on a page are rendered here, before anything is drawn.
float layOut(const freetype::Font& font, std::string_view text, std::vector<PlacedGlyph>* placed)
{
    float pen = 0.0f;
    bool first = true;
    std::uint32_t previous = 0;
    for (char32_t code : platform::codePointsOfUtf8(text)) {
        const freetype::Font::PageGlyph glyph = font.getPageGlyph(code);
        // Kerning needs a left neighbour. previous starts at 0, which is itself a glyph index in
        // FreeType, so a separate flag marks the first glyph.
        if (!first)
            pen += font.getKerning(previous, glyph.index);
        // The pen is recorded after kerning and before the advance: a first glyph that advances 10
        // and a kerning of -1 put the second glyph at 9.
        if (placed)
            placed->push_back({glyph, pen});
        pen += glyph.advanceX;
        previous = glyph.index;
        first = false;
    }
    return pen;
}

std::string_view viewOf(const char* text)
{
    // A string_view must not be built from a null pointer, so null text counts as empty and
    // measures 0.
    return text ? std::string_view(text) : std::string_view();
}

} // namespace

Canvas::Canvas() = default;

Canvas::~Canvas()
{
    freeResources();
}

void Canvas::freeResources()
{
    // Closes a drawing still open, so that the matrices begin pushed do not stay on GL's stacks.
    end();
    fonts.clear();
    textured = nullptr;
    flat = nullptr;
    mode = nullptr;
}

void Canvas::prepare()
{
    mode = Pointer<Mode>::adopt(new Mode());
    mode->depthFunc = Mode::OFF;
    mode->depthWrite = false;
    // Alpha weighs the new colour against the old: 0.25 gives a quarter of the new and three
    // quarters of what is there.
    mode->blendSrc = GL_SRC_ALPHA;
    mode->blendDst = GL_ONE_MINUS_SRC_ALPHA;
    flat = Pointer<Shader>::adopt(new FlatShader());
    textured = Pointer<Shader>::adopt(new TintShader());
}

bool Canvas::begin(int width, int height)
{
    // A second begin closes the first. Otherwise the pushes would outnumber the pops, and the
    // saved culling flag would be overwritten with the disabled state begin itself had set.
    if (drawing)
        end();
    context = Context::current();
    if (!context || width <= 0 || height <= 0)
        return false;
    Context::requireFixedPipeline(getClassName().getText());
    if (!mode)
        prepare();
    drawing = true;
    // Height is passed as the bottom and 0 as the top, which turns y downwards: on a surface 600
    // high, y = 0 lands on the upper edge and y = 600 on the lower.
    projection = Matrix4<float>::orthographic(0.0f, float(width), float(height), 0.0f, -1.0f, 1.0f);
    // Culling is no cached state; the flipped y turns every winding round, so it is off while drawing.
    culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    glDisable(GL_CULL_FACE);
    context->modeStack.set(mode);
    // glPushMatrix works on the stack of the selected matrix mode, so the mode is set before the
    // push; end does the same before its pops.
    context->matrixStack.setMode(GL_PROJECTION);
    glPushMatrix();
    context->matrixStack.load(projection.getData());
    context->matrixStack.setMode(GL_MODELVIEW);
    glPushMatrix();
    context->matrixStack.load(Matrix4<float>::identity().getData());
    return true;
}

void Canvas::end()
{
    // Lets begin and freeResources call end at any time, and keeps a canvas that never began from
    // using its null context.
    if (!drawing)
        return;
    drawing = false;
    context->matrixStack.setMode(GL_PROJECTION);
    glPopMatrix();
    context->matrixStack.setMode(GL_MODELVIEW);
    glPopMatrix();
    if (culling)
        glEnable(GL_CULL_FACE);
    // The colours set here replaced the current colour a material left: that material must apply again.
    if (context->materialStack.current)
        context->materialStack.remove(context->materialStack.current);
}

void Canvas::useFlat(const Colour& colour)
{
    // Shader and texture changes belong before the caller's glBegin, since GL rejects them between
    // glBegin and glEnd.
    context->shaderStack.set(flat);
    glColor4f(colour.x, colour.y, colour.z, colour.w);
}

void Canvas::useTexture(Texture2D* texture, const Colour& colour)
{
    context->shaderStack.set(textured);
    context->textureStack.set(0, texture);
    glColor4f(colour.x, colour.y, colour.z, colour.w);
}

// Corners in the order that keeps the same winding for every quad.
void Canvas::quad(float x0, float y0, float x1, float y1)
{
    glVertex2f(x0, y0);
    glVertex2f(x0, y1);
    glVertex2f(x1, y1);
    glVertex2f(x1, y0);
}

void Canvas::fillRectangle(float x, float y, float width, float height, const Colour& colour)
{
    if (!drawing || width <= 0.0f || height <= 0.0f)
        return;
    useFlat(colour);
    glBegin(GL_QUADS);
    quad(x, y, x + width, y + height);
    glEnd();
}

void Canvas::strokeRectangle(float x, float y, float width, float height, const Colour& colour, float lineWidth)
{
    if (!drawing || width <= 0.0f || height <= 0.0f || lineWidth <= 0.0f)
        return;
    // Four strips inside the edge that do not overlap, so that a translucent colour stays even.
    const float across = std::min(lineWidth, width / 2.0f);
    const float down = std::min(lineWidth, height / 2.0f);
    useFlat(colour);
    glBegin(GL_QUADS);
    quad(x, y, x + width, y + down);
    quad(x, y + height - down, x + width, y + height);
    // When the line is too thick, the top and bottom strips already fill the rectangle: height 6
    // with a line of 4 gives down = min(4, 3) = 3, and the side strips would have no height.
    if (height > 2.0f * down) {
        quad(x, y + down, x + across, y + height - down);
        quad(x + width - across, y + down, x + width, y + height - down);
    }
    glEnd();
}

void Canvas::line(float x0, float y0, float x1, float y1, const Colour& colour, float width)
{
    if (!drawing || width <= 0.0f)
        return;
    float dx = x1 - x0, dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float half = width / 2.0f;
    // A point is a square of the line's width.
    if (length == 0.0f) {
        // Leaving here also avoids the division by a zero length below.
        fillRectangle(x0 - half, y0 - half, width, width, colour);
        return;
    }
    // Scales the direction to half the line's width; (dy, -dx) is then the step sideways and (dx,
    // dy) the step beyond the ends. From (0, 0) to (10, 0) with width 2, dx becomes 1 and dy 0, so
    // the corners are (-1, -1), (-1, 1), (11, 1) and (11, -1).
    dx *= half / length;
    dy *= half / length;
    useFlat(colour);
    glBegin(GL_QUADS);
    glVertex2f(x0 - dx + dy, y0 - dy - dx);
    glVertex2f(x0 - dx - dy, y0 - dy + dx);
    glVertex2f(x1 + dx - dy, y1 + dy + dx);
    glVertex2f(x1 + dx + dy, y1 + dy - dx);
    glEnd();
}

void Canvas::image(Texture2D* texture, float x, float y, float width, float height, const Colour& tint)
{
    if (!drawing || !texture || width <= 0.0f || height <= 0.0f)
        return;
    useTexture(texture, tint);
    glBegin(GL_QUADS);
    // A vertex takes the texture coordinate current when it is issued, so glTexCoord2f comes
    // before its glVertex2f.
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x, y);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(x, y + height);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(x + width, y + height);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(x + width, y);
    glEnd();
}

// The page as a texture, uploaded again when glyphs were added to it since; pages are square powers of two,
// so glyphs keep their texels.
Texture2D* Canvas::pageTexture(freetype::Font* font, int page)
{
    auto entry =
        std::find_if(fonts.begin(), fonts.end(), [&](const FontTextures& held) { return held.font.get() == font; });
    if (entry == fonts.end()) {
        fonts.push_back(FontTextures{});
        // push_back may move the storage and invalidate entry, so the iterator is taken afresh.
        entry = fonts.end() - 1;
        // The reference keeps the font alive, so its address cannot be reused by another font and
        // match this entry by mistake.
        entry->font = font;
    }
    const std::size_t index = std::size_t(page);
    if (entry->pages.size() <= index) {
        // Pages may be asked for out of order: page 2 first makes three slots, and the null
        // textures in slots 0 and 1 force an upload when they are needed.
        entry->pages.resize(index + 1);
        entry->versions.resize(index + 1, 0);
    }
    if (entry->pages[index] && entry->versions[index] == font->getPageVersion(page))
        return entry->pages[index];
    const int side = font->getPageSide();
    Pointer<graphics::Bitmap> copy =
        Pointer<graphics::Bitmap>::adopt(new graphics::Bitmap(graphics::ALPHA8, side, side));
    // Copied under the font's lock: another thread may be adding glyphs to the page.
    entry->versions[index] = font->readPage(page, [&](const graphics::Bitmap& pixels) {
        // The byte count is the copy's, so this relies on the font's page having the same side and
        // format. The cast is there to call lock; the page is only read.
        std::memcpy(copy->lock(), const_cast<graphics::Bitmap&>(pixels).lock(), copy->getPixelBytes());
    });
    entry->pages[index] = Pointer<Texture2D>::adopt(Texture2D::create(copy, 1));
    // Glyph quads are drawn one texel to a pixel on whole pixels, so nearest sampling reproduces
    // the page without blur.
    entry->pages[index]->setFilters(GL_NEAREST, GL_NEAREST);
    return entry->pages[index];
}

float Canvas::textWidth(const freetype::Font& font, const String& text)
{
    return layOut(font, std::string_view(text.getText(), text.getLength()), nullptr);
}

float Canvas::textWidth(const freetype::Font& font, const char* text)
{
    return layOut(font, viewOf(text), nullptr);
}

float Canvas::textWidth(const freetype::Font& font, const std::string& text)
{
    return layOut(font, text, nullptr);
}

float Canvas::ascent(const freetype::Font& font)
{
    float top = 0.0f;
    // The highest bearing among A to Z, so accented capitals and tall lower-case letters do not
    // count.
    for (int code = 'A'; code <= 'Z'; ++code)
        top = std::max(top, font.getGlyph(std::uint8_t(code)).bearingY);
    return top;
}

float Canvas::descent(const freetype::Font& font)
{
    float bottom = 0.0f;
    for (int code = 0; code < freetype::Font::GLYPH_COUNT; ++code) {
        const freetype::Font::Glyph& glyph = font.getGlyph(std::uint8_t(code));
        // The part of the glyph below the baseline: height 12 with bearingY 9 reaches down 3. A
        // glyph that ends above the baseline gives a negative value, and the maximum ignores it.
        bottom = std::max(bottom, float(glyph.height) - glyph.bearingY);
    }
    return bottom;
}

float Canvas::text(freetype::Font* font, const String& text, float x, float y, const Colour& colour,
                   std::uint32_t align)
{
    return drawText(font, std::string_view(text.getText(), text.getLength()), x, y, colour, align);
}

float Canvas::text(freetype::Font* font, const char* text, float x, float y, const Colour& colour, std::uint32_t align)
{
    if (!text)
        return 0.0f;
    return drawText(font, text, x, y, colour, align);
}

float Canvas::text(freetype::Font* font, const std::string& text, float x, float y, const Colour& colour,
                   std::uint32_t align)
{
    return drawText(font, text, x, y, colour, align);
}

float Canvas::drawText(freetype::Font* font, std::string_view text, float x, float y, const Colour& colour,
                       std::uint32_t align)
{
    if (!font)
        return 0.0f;
    std::vector<PlacedGlyph> placed;
    // Without a drawing the glyphs are not collected, only measured. Laying out comes before any
    // GL call, so an exception from the font leaves no text half drawn.
    const float width = layOut(*font, text, drawing ? &placed : nullptr);
    if (!drawing || placed.empty())
        return width;
    // LEFT and TOP are 0 and cannot be tested as bits; they are what remains when no other bit is
    // set.
    if (align & CENTRE)
        x -= width / 2.0f;
    else if (align & RIGHT)
        x -= width;
    // With y 100, an ascent of 14 and a descent of 4, the baseline is 114 for TOP, 107 for MIDDLE,
    // 100 for BASELINE and 96 for BOTTOM.
    float baseline = y + ascent(*font);
    if (align & MIDDLE)
        baseline = y + ascent(*font) / 2.0f;
    else if (align & BASELINE)
        baseline = y;
    else if (align & BOTTOM)
        baseline = y - descent(*font);

    // One batch of quads per page the text uses.
    const float texel = 1.0f / float(font->getPageSide());
    int pages = 0;
    for (const PlacedGlyph& each : placed)
        pages = std::max(pages, each.glyph.page + 1);
    for (int page = 0; page < pages; ++page) {
        // Skipping pages without a glyph in this text saves their upload and an empty batch.
        if (std::none_of(placed.begin(), placed.end(),
                         [&](const PlacedGlyph& each) { return each.glyph.page == page; }))
            continue;
        // Fetched after layOut has rendered any new glyphs, so the uploaded page contains them.
        useTexture(pageTexture(font, page), colour);
        glBegin(GL_QUADS);
        for (const PlacedGlyph& each : placed) {
            const freetype::Font::PageGlyph& glyph = each.glyph;
            if (glyph.page != page)
                continue;
            // Rounding applies to the position, not to the pen, so errors do not add up: pens of
            // 0, 7.4 and 14.8 land on 0, 7 and 15.
            const float x0 = std::round(x + each.pen + glyph.bearingX);
            const float y0 = std::round(baseline - glyph.bearingY);
            const float x1 = x0 + float(glyph.width);
            const float y1 = y0 + float(glyph.height);
            // Page pixels become texture coordinates from 0 to 1: on a page of side 256, a glyph
            // at x 64 and 16 wide spans 0.25 to 0.3125.
            const float u0 = float(glyph.x) * texel, u1 = float(glyph.x + glyph.width) * texel;
            const float v0 = float(glyph.y) * texel, v1 = float(glyph.y + glyph.height) * texel;
            glTexCoord2f(u0, v0);
            glVertex2f(x0, y0);
            glTexCoord2f(u0, v1);
            glVertex2f(x0, y1);
            glTexCoord2f(u1, v1);
            glVertex2f(x1, y1);
            glTexCoord2f(u1, v0);
            glVertex2f(x1, y0);
        }
        glEnd();
    }
    return width;
}

} // namespace tessera::graphics3d
