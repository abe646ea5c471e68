/*
 * Lays text and panels over a finished frame in window pixels, y downwards. draw decides from the
 * clock and the status what is visible, has prepare load the font and GL objects once, sets a
 * pixel projection and calls drawHelp or drawHint. Those measure with textWidth and pass placed
 * runs to drawText, which keeps a mesh per block of text and has buildText replace it when the
 * runs differ. countFrame fills a ring of frame times whose count statusLines prints.
 */
#include "HelpOverlay.h"

#include "Wire.h"

#include <tessera/freetype/Descriptor.h>
#include <tessera/freetype/Font.h>
#include <tessera/freetype/FontFactory.h>
#include <tessera/graphics/Bitmap.h>
#include <tessera/graphics3d/Appearance.h>
#include <tessera/graphics3d/ColourMaterial.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/FixedShader.h>
#include <tessera/graphics3d/MeshBuilder.h>
#include <tessera/graphics3d/Mode.h>
#include <tessera/graphics3d/Texture2D.h>
#include <tessera/graphics3d/TextureShader.h>
#include <tessera/graphics3d/VertexMesh.h>
#include <tessera/math/Matrix4.h>
#include <tessera/object/Exception.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessera::demo {

using namespace graphics3d;

namespace {

constexpr float MARGIN = 12.0f;
constexpr float PADDING = 10.0f;
constexpr float COLUMN_GAP = 18.0f;
constexpr float PANEL_OPACITY = 0.62f;
constexpr float KEY_COLOUR[3] = {1.0f, 0.82f, 0.4f};
constexpr float TEXT_COLOUR[3] = {0.97f, 0.97f, 0.92f};
constexpr float PANEL_COLOUR[3] = {0.03f, 0.04f, 0.07f};
// The Unicode character map's encoding id, so that codes 128-255 are Latin-1.
constexpr std::int32_t UNICODE_ENCODING = 1;
constexpr unsigned POSITIONS = 0x1;
constexpr unsigned POSITIONS_AND_TEXTURE = 0x1001;
constexpr const char* HINT = "h: help";

ColourMaterial* createMaterial(const float rgb[3], float opacity)
{
    auto* material = new ColourMaterial();
    material->setAmbient(rgb[0], rgb[1], rgb[2], opacity);
    return material;
}

Appearance* createLook(Shader* shader, Material* material, Texture* texture)
{
    auto* appearance = new Appearance();
    appearance->setShader(shader);
    appearance->setMaterial(material);
    appearance->setTexture(0, texture);
    return appearance;
}

// The atlas in a texture of power-of-two sides, glyphs at the same texels, so that nothing is resampled.
Texture2D* uploadAtlas(const graphics::Bitmap& atlas, int& width, int& height)
{
    // The sides handed back are those of the padded texture, since buildText divides glyph
    // positions by them to get texture coordinates.
    width = int(Texture::powerOfTwo(atlas.getWidth()));
    height = int(Texture::powerOfTwo(atlas.getHeight()));
    Pointer<graphics::Bitmap> padded =
        Pointer<graphics::Bitmap>::adopt(new graphics::Bitmap(graphics::ALPHA8, width, height));
    unsigned char* to = padded->lock();
    std::memset(to, 0, padded->getPixelBytes());
    const unsigned char* from = const_cast<graphics::Bitmap&>(atlas).lock();
    for (int y = 0; y < atlas.getHeight(); ++y)
        std::memcpy(to + std::size_t(y) * padded->getRowBytes(), from + std::size_t(y) * atlas.getRowBytes(),
                    std::size_t(atlas.getWidth()));
    padded->unlock();
    Texture2D* texture = Texture2D::create(padded, 1);
    texture->setFilters(GL_NEAREST, GL_NEAREST);
    return texture;
}

// Stretches the unit square and moves it: for 12, 12, 200, 100 the corner (1, 1) lands on (212,
// 112). The load replaces the current matrix, which draw has pushed before.
void loadPlacement(float x, float y, float width, float height)
{
    Matrix4<float> m = Matrix4<float>::translation(x, y, 0.0f);
    m(0, 0) = width;
    m(1, 1) = height;
    Context::current()->matrixStack.load(m.getData());
}

void setOpacity(Appearance* look, float opacity)
{
    auto* material = static_cast<ColourMaterial*>(look->getMaterial());
    if (material->ambient.w == opacity)
        return;
    // The material stack only applies a material that is not current: this one changed.
    Context::current()->materialStack.remove(material);
    material->ambient.w = opacity;
}

} // namespace

HelpOverlay::HelpOverlay(const String& family) : family(family)
{
}

HelpOverlay::~HelpOverlay()
{
    if (font)
        font->release();
}

// Drops the times a full second old or older, then appends the new one, so that frameCount is the
// rate. At a steady 60 frames a second, the frame from exactly one second ago goes and 59 earlier
// ones plus this one remain. Times must not run backwards, as the loop stops at the first recent
// one.
void HelpOverlay::countFrame(Clock::time_point when)
{
    while (frameCount > 0 && when - frameTimes[frameHead] >= std::chrono::seconds(1)) {
        frameHead = (frameHead + 1) % frameTimes.size();
        --frameCount;
    }
    // The ring starts at 64 entries and doubles when full. The entries are copied in time order
    // from frameHead, because positions taken modulo the old size would be wrong in the new one.
    // This comes before the append, whose modulo needs a size above zero.
    if (frameCount == frameTimes.size()) {
        std::vector<Clock::time_point> grown(frameTimes.empty() ? 64 : 2 * frameTimes.size());
        for (std::size_t i = 0; i < frameCount; ++i)
            grown[i] = frameTimes[(frameHead + i) % frameTimes.size()];
        frameTimes.swap(grown);
        frameHead = 0;
    }
    frameTimes[(frameHead + frameCount) % frameTimes.size()] = when;
    ++frameCount;
}

// Full up to 4 seconds, then linear: 4.75 seconds give 1 - 0.75 / 1.5 = 0.5, and from 5.5 seconds
// on max holds it at 0.
float HelpOverlay::hintOpacity(double seconds)
{
    if (seconds <= HINT_SECONDS)
        return 1.0f;
    return float(std::max(0.0, 1.0 - (seconds - HINT_SECONDS) / HINT_FADE_SECONDS));
}

std::vector<std::pair<std::string, std::string>> HelpOverlay::keyLines()
{
    return {
        {"Left drag", "turn the scene"},
        {"Middle drag", "move it sideways"},
        {"Right drag, wheel", "nearer or farther"},
        {"Space", "pause or go on"},
        {"w", "show or hide the wire loop"},
        {"h, F1", "show or hide this help"},
        {"r", "reset the camera"},
        {"f", "full screen"},
        {"Esc, q", "quit"},
    };
}

std::vector<std::string> HelpOverlay::statusLines(const Status& status) const
{
    const std::string side = std::to_string(FILM_SIDE);
    // \xD7 is the multiplication sign in Latin-1, one byte for one glyph, as textWidth and
    // buildText look glyphs up byte by byte. The space behind it also ends the hex escape.
    std::vector<std::string> lines = {
        std::to_string(getFrameRate()) + " frames in the last second",
        "Film " + side + " \xD7 " + side + " weights, " + std::to_string(STEPS_PER_FRAME) + " steps per frame",
    };
    if (status.paused)
        lines.push_back("Paused");
    return lines;
}

bool HelpOverlay::prepare()
{
    // Set before the attempt, so that a missing font is tried once and not at every frame; draw
    // then looks at font, not at the returned value.
    prepared = true;
    try {
        freetype::FontFactory factory;
        freetype::Descriptor descriptor(family, FONT_SIZE, FONT_SIZE);
        descriptor.encoding = UNICODE_ENCODING;
        font = factory.createFont(descriptor);
    } catch (const Exception&) {
        // The camera control has loaded a font from the same folder already; should that one be gone since,
        // the demo runs on without text rather than end.
        font = nullptr;
    }
    if (!font)
        return false;
    // The tallest capital sets the distance from a line's top to its baseline, so that it starts
    // right at the run's y.
    for (int code = 'A'; code <= 'Z'; ++code)
        ascent = std::max(ascent, font->getGlyph(std::uint8_t(code)).bearingY);
    atlas = Pointer<Texture2D>::adopt(uploadAtlas(font->getAtlas(), atlasWidth, atlasHeight));

    // No depth test and no depth writes: the overlay covers the scene whatever its depth, and
    // among its own parts the later one lies on top. Blending by alpha lets 38 % of the scene
    // through a panel of opacity 0.62.
    mode = Pointer<Mode>::adopt(new Mode());
    mode->depthFunc = Mode::OFF;
    mode->depthWrite = false;
    mode->blendSrc = GL_SRC_ALPHA;
    mode->blendDst = GL_ONE_MINUS_SRC_ALPHA;

    // Glyphs: the atlas on unit 0 modulating the material's colour and fade; positions and texture
    // coordinates only.
    Pointer<TextureShader> textShader = Pointer<TextureShader>::adopt(new TextureShader(0));
    textShader->setArrayMask(POSITIONS_AND_TEXTURE);
    Pointer<FixedShader> plainShader = Pointer<FixedShader>::adopt(new FixedShader(0));
    plainShader->setArrayMask(POSITIONS);
    Pointer<ColourMaterial> keyColour = Pointer<ColourMaterial>::adopt(createMaterial(KEY_COLOUR, 1.0f));
    Pointer<ColourMaterial> textColour = Pointer<ColourMaterial>::adopt(createMaterial(TEXT_COLOUR, 1.0f));
    Pointer<ColourMaterial> panelColour = Pointer<ColourMaterial>::adopt(createMaterial(PANEL_COLOUR, PANEL_OPACITY));
    keyLook = Pointer<Appearance>::adopt(createLook(textShader, keyColour, atlas));
    textLook = Pointer<Appearance>::adopt(createLook(textShader, textColour, atlas));
    panelLook = Pointer<Appearance>::adopt(createLook(plainShader, panelColour, nullptr));

    // A unit square that loadPlacement scales for each panel. With y downwards the corners run
    // counter-clockwise on screen, GL's default front side, so the back-face culling switched on
    // by MainView::create keeps them.
    MeshBuilder square;
    square.setAttributes(POSITIONS);
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto& corner : corners)
        square.vertices.pushBack(MeshBuilder::Vertex{}).position = {corner[0], corner[1], 0.0f};
    for (unsigned index : {0u, 1u, 2u, 0u, 2u, 3u})
        square.indices.pushBack(index);
    square.appearance = panelLook;
    panel = Pointer<VertexMesh>::adopt(square.build());
    return true;
}

float HelpOverlay::lineHeight() const
{
    // Whole pixels, 15 × 1.35 = 20.25 rounded up to 21, keep the rows evenly spaced once buildText
    // rounds the glyphs.
    return std::ceil(FONT_SIZE * 1.35f);
}

float HelpOverlay::textWidth(const std::string& text) const
{
    float width = 0.0f;
    // unsigned char, since a code such as 0xD7 would be negative in a signed char. The sum uses
    // the same advances as the pen in buildText, so measured and drawn widths agree.
    for (unsigned char c : text)
        width += font->getGlyph(c).advanceX;
    return width;
}

// Two triangles per glyph, each covering the glyph's pixels exactly, with the atlas texels at their corners.
VertexMesh* HelpOverlay::buildText(const std::vector<Run>& runs)
{
    MeshBuilder builder;
    builder.setAttributes(POSITIONS_AND_TEXTURE);
    const float du = 1.0f / float(atlasWidth);
    const float dv = 1.0f / float(atlasHeight);
    for (const Run& run : runs) {
        float pen = run.x;
        // y grows downwards while bearingY counts up from the baseline: with a run at 22, an
        // ascent of 11 and a bearingY of 8 the glyph's top is at 22 + 11 - 8 = 25.
        const float baseline = run.y + ascent;
        for (unsigned char c : run.text) {
            const freetype::Font::Glyph& glyph = font->getGlyph(c);
            if (glyph.width > 0 && glyph.height > 0) {
                // Corners on whole pixels keep texels and pixels one to one under the nearest
                // filter. The pen itself is not rounded, so the errors do not add up along the
                // line.
                const float x0 = std::round(pen + glyph.bearingX);
                const float y0 = std::round(baseline - glyph.bearingY);
                const float x1 = x0 + float(glyph.width);
                const float y1 = y0 + float(glyph.height);
                // In a texture 256 wide, a glyph at 64 that is 8 wide spans u from 0.25 to
                // 0.28125.
                const float u0 = float(glyph.x) * du, u1 = float(glyph.x + glyph.width) * du;
                const float v0 = float(glyph.y) * dv, v1 = float(glyph.y + glyph.height) * dv;
                const unsigned first = builder.vertices.getCount();
                const float corners[4][4] = {{x0, y0, u0, v0}, {x0, y1, u0, v1}, {x1, y1, u1, v1}, {x1, y0, u1, v0}};
                for (const auto& corner : corners) {
                    MeshBuilder::Vertex& vertex = builder.vertices.pushBack(MeshBuilder::Vertex{});
                    vertex.position = {corner[0], corner[1], 0.0f};
                    vertex.texCoord[0] = corner[2];
                    vertex.texCoord[1] = corner[3];
                }
                for (unsigned index : {0u, 1u, 2u, 0u, 2u, 3u})
                    builder.indices.pushBack(first + index);
            }
            pen += glyph.advanceX;
        }
    }
    return builder.build();
}

namespace {

// The sizes come first because std::equal reads as many elements from b as a has. Floats are
// compared exactly, as an unchanged layout computes the same values.
bool sameRuns(const std::vector<HelpOverlay::Run>& a, const std::vector<HelpOverlay::Run>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& p, const auto& q) {
               return p.x == q.x && p.y == q.y && p.text == q.text;
           });
}

} // namespace

// The mesh is rebuilt only when the text changes (the frame rate, about once a second).
void HelpOverlay::drawText(Text& text, const std::vector<Run>& runs, Appearance* appearance)
{
    // A moved run counts as a change too, such as the hint after a new window height. The look is
    // set only on a new mesh, so each Text must keep to one look.
    if (!text.mesh || !sameRuns(text.runs, runs)) {
        text.runs = runs;
        text.mesh = Pointer<VertexMesh>::adopt(buildText(runs));
        if (text.mesh)
            text.mesh->setAppearance(appearance);
    }
    if (!text.mesh)
        return;
    Context::current()->matrixStack.load(Matrix4<float>::identity().getData());
    text.mesh->draw();
}

void HelpOverlay::drawPanel(float x, float y, float width, float height, float opacity)
{
    if (!panel)
        return;
    // The given opacity scales the panel's own: a hint faded to 0.5 has a panel of 0.31.
    setOpacity(panelLook, PANEL_OPACITY * opacity);
    loadPlacement(x, y, width, height);
    panel->draw();
}

void HelpOverlay::drawHelp(const Status& status)
{
    const auto lines = keyLines();
    const auto notes = statusLines(status);
    float keyWidth = 0.0f, lineWidth = 0.0f;
    // The widest key fixes where the second column starts, so the line widths need a pass of their
    // own after it.
    for (const auto& [key, what] : lines)
        keyWidth = std::max(keyWidth, textWidth(key));
    for (const auto& [key, what] : lines)
        lineWidth = std::max(lineWidth, keyWidth + COLUMN_GAP + textWidth(what));
    for (const std::string& note : notes)
        lineWidth = std::max(lineWidth, textWidth(note));

    const float step = lineHeight();
    const float left = MARGIN + PADDING;
    float y = MARGIN + PADDING;
    std::vector<Run> keyRuns, textRuns;
    for (const auto& [key, what] : lines) {
        keyRuns.push_back({left, y, key});
        textRuns.push_back({left + keyWidth + COLUMN_GAP, y, what});
        y += step;
    }
    y += step * 0.5f;
    for (const std::string& note : notes) {
        textRuns.push_back({left, y, note});
        y += step;
    }
    // Drawn before the text so as to lie beneath it. With nine keys and two notes, y ends at 22 +
    // 9 × 21 + 10.5 + 2 × 21 = 263.5, and the height is 263.5 - 12 + 5 = 256.5.
    drawPanel(MARGIN, MARGIN, lineWidth + 2 * PADDING, y - MARGIN + PADDING * 0.5f, 1.0f);
    // The hint shares this look and may have left it faded.
    setOpacity(textLook, 1.0f);
    drawText(keys, keyRuns, keyLook);
    drawText(descriptions, textRuns, textLook);
}

void HelpOverlay::drawHint(int height, float opacity)
{
    // 15 + 12 = 27 pixels high; in a window of 500 the box starts at 500 - 12 - 27 = 461 and its
    // text at 467. Fading changes only materials, so the mesh survives it.
    const float boxHeight = FONT_SIZE + 2 * PADDING * 0.6f;
    const float top = float(height) - MARGIN - boxHeight;
    drawPanel(MARGIN, top, textWidth(HINT) + 2 * PADDING, boxHeight, opacity);
    setOpacity(textLook, opacity);
    if (hintRuns.empty())
        hintRuns.push_back({0.0f, 0.0f, HINT});
    hintRuns[0].x = MARGIN + PADDING;
    hintRuns[0].y = top + PADDING * 0.6f;
    drawText(hint, hintRuns, textLook);
}

void HelpOverlay::draw(int width, int height, const Status& status)
{
    // The hint's time counts from the first frame, which a slow start-up may hold back.
    if (!start)
        start = Clock::now();
    const double seconds = std::chrono::duration<double>(Clock::now() - *start).count();
    const float hint = status.helpShown ? 0.0f : hintOpacity(seconds);
    // Leaves before prepare, so the font is loaded only once there is something to show; an empty
    // frame would also give glOrtho an invalid range.
    if ((!status.helpShown && hint <= 0.0f) || width <= 0 || height <= 0)
        return;
    if (!prepared)
        prepare();
    if (!font)
        return;
    Context* context = Context::current();
    context->modeStack.set(mode);
    // Pixels from the top left for the overlay; the scene's projection comes back afterwards.
    context->matrixStack.setMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, double(width), double(height), 0.0, -1.0, 1.0);
    context->matrixStack.setMode(GL_MODELVIEW);
    // Saved because loadPlacement and drawText overwrite the model-view matrix. The pops run in
    // the reverse order and leave GL_MODELVIEW selected.
    glPushMatrix();
    if (status.helpShown)
        drawHelp(status);
    else
        drawHint(height, hint);
    glPopMatrix();
    context->matrixStack.setMode(GL_PROJECTION);
    glPopMatrix();
    context->matrixStack.setMode(GL_MODELVIEW);
}

} // namespace tessera::demo
