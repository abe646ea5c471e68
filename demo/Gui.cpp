#include "Gui.h"

#include "Report.h"

#include <tessera/freetype/Descriptor.h>
#include <tessera/freetype/Font.h>
#include <tessera/freetype/FontFactory.h>
#include <tessera/gui/Input.h>

#include <platform/Window.h>

#include <cmath>
#include <exception>
#include <future>

namespace tessera::demo {

namespace {

constexpr float VIEW_DISTANCE = 400.0f;
constexpr double DEGREES_PER_PIXEL_FACTOR = 0.002;
constexpr double PAN_PER_PIXEL = 0.1;
constexpr double ZOOM_PER_PIXEL = 0.1;
constexpr double WHEEL_NOTCH = 120.0;
constexpr double WHEEL_PIXELS_PER_NOTCH = 100.0;
constexpr float FONT_SIZE = 24.0f;
constexpr const char* FONT_FAMILY = "Accidental Presidency";
constexpr std::uint32_t ANY_BUTTON = gui::MOUSE_LEFT | gui::MOUSE_MIDDLE | gui::MOUSE_RIGHT;

// A font as the factory builds it, or what it threw; `what` names the font and the folder for a failure.
struct BuiltFont {
    freetype::Font* font = nullptr;
    std::exception_ptr failure;
    String what;
};

BuiltFont buildFont()
{
    BuiltFont built;
    try {
        freetype::FontFactory factory;
        freetype::Descriptor descriptor(FONT_FAMILY, FONT_SIZE, FONT_SIZE);
        // The font is looked for among the files of the current folder.
        built.what = String("font \"") + FONT_FAMILY + "\" " + descriptor.style.getText() + " in " +
                     factory.getDirectory().getText();
        built.font = factory.createFont(descriptor);
    } catch (...) {
        built.failure = std::current_exception();
    }
    return built;
}

// The font building on its own thread, taken by the next Gui. A static, so that a build still running at the
// end of the process is waited for; a font no Gui took (the view found no GL) is given back then.
struct Preloaded {
    std::future<BuiltFont> font;

    ~Preloaded()
    {
        if (!font.valid())
            return;
        BuiltFont built = font.get();
        if (built.font)
            built.font->release();
    }
} preloaded;

freetype::Font* loadFont()
{
    BuiltFont built = preloaded.font.valid() ? preloaded.font.get() : buildFont();
    // A factory that could not be made names nothing yet.
    if (built.failure && built.what.getLength() == 0)
        std::rethrow_exception(built.failure);
    return reportFailure(built.what.getText(), [&] {
        if (built.failure)
            std::rethrow_exception(built.failure);
        return built.font;
    });
}

} // namespace

Gui::Gui(graphics3d::Context* renderContext)
    : Root(renderContext), viewMatrix(Matrix4<float>::translation(0.0f, 0.0f, -VIEW_DISTANCE))
{
    font = loadFont();
}

Gui::~Gui()
{
    if (font)
        font->release();
}

void Gui::preloadFont()
{
    if (!preloaded.font.valid())
        preloaded.font = std::async(std::launch::async, buildFont);
}

// Root gets the event first, and one it handles does not move the camera.
bool Gui::mouseMoved(const Point<float>& point, std::uint32_t mouseWord)
{
    if (Root::mouseMoved(point, mouseWord))
        return true;
    follow(point, mouseWord);
    // A frame follows at once while a button is held; plain movement waits for the next tick.
    if (mouseWord & ANY_BUTTON)
        platform::invalidateRect(getWindow(), nullptr, 1);
    return true;
}

bool Gui::mouseButton(const Point<float>& point, std::uint32_t buttonCode)
{
    constexpr std::uint32_t released = gui::MOUSE_LEFT_UP | gui::MOUSE_MIDDLE_UP | gui::MOUSE_RIGHT_UP;
    if (buttonCode & released)
        heldButtons &= ~(buttonCode >> 4);
    else
        heldButtons |= buttonCode & ANY_BUTTON;
    if (cursorView) {
        gui::CursorShape shape = gui::CursorShape::ARROW;
        if (heldButtons & gui::MOUSE_LEFT)
            shape = gui::CursorShape::HAND;
        else if (heldButtons & gui::MOUSE_MIDDLE)
            shape = gui::CursorShape::MOVE;
        else if (heldButtons & gui::MOUSE_RIGHT)
            shape = gui::CursorShape::RESIZE_VERTICAL;
        cursorView->setCursor(shape);
    }
    const bool held = heldButtons & ANY_BUTTON;
    if (held != (getPointerMode() == gui::PointerMode::LOCKED))
        setPointerMode(held ? gui::PointerMode::LOCKED : gui::PointerMode::FREE);
    return Root::mouseButton(point, buttonCode);
}

bool Gui::mouseMovedBy(const Point<float>& distance, std::uint32_t mouseWord)
{
    step(-distance.x, distance.y, mouseWord);
    if (mouseWord & ANY_BUTTON)
        platform::invalidateRect(getWindow(), nullptr, 1);
    return true;
}

bool Gui::mouseWheel(float distance, std::uint32_t)
{
    // A distance of 120 is one notch, or 100 pixels at 0.1 each, so zoom grows by 10.
    zoom = static_cast<float>(zoom + distance / WHEEL_NOTCH * WHEEL_PIXELS_PER_NOTCH * ZOOM_PER_PIXEL);
    viewMatrix = buildViewMatrix(angleA, angleB, panX, panY, zoom);
    platform::invalidateRect(getWindow(), nullptr, 1);
    return true;
}

void Gui::resetCamera()
{
    panX = panY = zoom = angleA = angleB = 0.0f;
    viewMatrix = buildViewMatrix(angleA, angleB, panX, panY, zoom);
}

// Each step is formed in double precision, as written, and stored as a 32-bit float.
void Gui::follow(const Point<float>& point, std::uint32_t mouseWord)
{
    previousMouse = mouse;
    mouse = point;
    step(previousMouse.x - mouse.x, mouse.y - previousMouse.y, mouseWord);
}

void Gui::step(float dx, float dy, std::uint32_t mouseWord)
{
    if (mouseWord & gui::MOUSE_LEFT) {
        angleA = static_cast<float>(angleA + dy * 180 * DEGREES_PER_PIXEL_FACTOR);
        angleB = static_cast<float>(angleB - dx * 180 * DEGREES_PER_PIXEL_FACTOR);
        angleA = wrapOnce(angleA);
        angleB = wrapOnce(angleB);
    }
    if (mouseWord & gui::MOUSE_MIDDLE) {
        panX = static_cast<float>(panX - dx * PAN_PER_PIXEL);
        panY = static_cast<float>(panY - dy * PAN_PER_PIXEL);
    }
    if (mouseWord & gui::MOUSE_RIGHT)
        zoom = static_cast<float>(zoom - (dy + dx) * ZOOM_PER_PIXEL);
    viewMatrix = buildViewMatrix(angleA, angleB, panX, panY, zoom);
}

// Takes off at most one turn: 370 becomes 10, 360 stays, 800 becomes 440.
float Gui::wrapOnce(float degrees)
{
    if (degrees > 360.0f)
        return degrees - 360.0f;
    if (degrees < -360.0f)
        return degrees + 360.0f;
    return degrees;
}

// Axis-angle rotation for column vectors; u must have length 1, or the result is no pure rotation.
// 90 degrees about (0, 1, 0) turns +z into +x.
Matrix4<float> Gui::rotation(const Vector3<float>& u, float degrees)
{
    const float r = degrees * 0.0055555557f * 3.14159265358979f;
    const float cs = std::cos(r);
    const float sn = std::sin(r);
    const float t = 1.0f - cs;
    Matrix4<float> m = Matrix4<float>::identity();
    m(0, 0) = t * u.x * u.x + cs;
    m(0, 1) = t * u.x * u.y - sn * u.z;
    m(0, 2) = t * u.x * u.z + sn * u.y;
    m(1, 0) = t * u.x * u.y + sn * u.z;
    m(1, 1) = t * u.y * u.y + cs;
    m(1, 2) = t * u.y * u.z - sn * u.x;
    m(2, 0) = t * u.x * u.z - sn * u.y;
    m(2, 1) = t * u.y * u.z + sn * u.x;
    m(2, 2) = t * u.z * u.z + cs;
    return m;
}

Matrix4<float> Gui::buildViewMatrix(float a, float b, float panX, float panY, float zoom)
{
    const Vector3<float> diagonal{0.70710677f, 0.0f, 0.70710677f};
    const Vector3<float> up{0.0f, 1.0f, 0.0f};
    // Both rotations have an identity translation column and last row, so the product touches only the
    // upper 3 x 3 block.
    Matrix4<float> m = Matrix4<float>::identity() * rotation(diagonal, a) * rotation(up, b);
    // Added after the rotations, so pan and zoom act along the viewer's axes whatever the angles.
    // With zoom 0 the origin lies at z = -400, as in the constructor.
    m(0, 3) += panX;
    m(1, 3) += panY;
    m(2, 3) += zoom - VIEW_DISTANCE;
    return m;
}

} // namespace tessera::demo
