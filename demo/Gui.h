#pragma once

#include <tessera/gui/View.h>
#include <tessera/gui3d/Root.h>
#include <tessera/math/Matrix4.h>
#include <tessera/math/Rectangle.h>
#include <tessera/math/Vector3.h>

#include <cstdint>

namespace tessera::freetype {
class Font;
}

namespace tessera::demo {

// The demonstration's camera control: an interface root without child views that turns the scene while
// the left button is dragged, moves it sideways with the middle button and nearer or farther with the
// right button or the wheel. The result is the view matrix every frame reads. Lives on the view's window thread, where
// all its input arrives, so its fields need no lock.
class Gui : public gui3d::Root {
    TESSERA_CLASS(gui3d::Root, "Gui")

public:
    // Loads the font "Accidental Presidency" at 24 x 24 from the current directory; throws what the font
    // factory throws when there is no usable font.
    explicit Gui(graphics3d::Context* renderContext);
    ~Gui() override;

    // Starts building that font on a thread of its own, so that it is built while the view sets up GL; the
    // next Gui takes it from there (waiting for it if need be) with what it would have built itself, or
    // throws what building it threw. Called on the view's thread.
    static void preloadFont();

    bool mouseMoved(const Point<float>& point, std::uint32_t mouseWord) override;
    // While a button is held the view shows what the drag does: a hand turns, the four arrows move, the
    // up-and-down arrow zooms; the arrow again once every button is up. The pointer stays locked
    // meanwhile, where the drag began, so that a drag goes on past the screen's edge; where the display
    // cannot lock it the drag follows the pointer as before.
    bool mouseButton(const Point<float>& point, std::uint32_t buttonCode) override;
    // A locked drag's motion: the same turn, move or zoom a pointer's move by that distance gives.
    bool mouseMovedBy(const Point<float>& distance, std::uint32_t mouseWord) override;
    // The view whose cursor shows the drag (not counted); null: none.
    void setCursorView(gui::View* view) { cursorView = view; }
    // A notch away from the user (120) brings the scene nearer as a right-button drag of 100 pixels
    // upwards does; a notch towards the user pushes it away.
    bool mouseWheel(float distance, std::uint32_t mouseWord) override;

    // Back to the start: no turn, no offsets. The last mouse position stays, so the next drag goes on
    // from where the pointer is.
    void resetCamera();

    const Matrix4<float>& getViewMatrix() const { return viewMatrix; }
    freetype::Font* getFont() const { return font; }
    float getPanX() const { return panX; }
    float getPanY() const { return panY; }
    float getZoom() const { return zoom; }
    float getAngleA() const { return angleA; }
    float getAngleB() const { return angleB; }

    // The right-handed rotation by the angle (degrees) about the unit axis, in the upper 3 x 3 block.
    static Matrix4<float> rotation(const Vector3<float>& axis, float degrees);
    // [R(u1, a) · R(u2, b) | (pan x, pan y, zoom - 400)] with u1 = (1, 0, 1)/√2 and u2 = the y axis.
    static Matrix4<float> buildViewMatrix(float a, float b, float panX, float panY, float zoom);
    // Brings an angle back by one turn when it lies beyond ±360 degrees; exactly ±360 stays.
    static float wrapOnce(float degrees);

private:
    void follow(const Point<float>& point, std::uint32_t mouseWord);
    // Turns, moves or zooms by one step of the pointer (dx to the left, dy downwards, in pixels).
    void step(float dx, float dy, std::uint32_t mouseWord);

    freetype::Font* font = nullptr;
    float panX = 0.0f;
    float panY = 0.0f;
    float zoom = 0.0f;
    float angleA = 0.0f;
    float angleB = 0.0f;
    Point<float> mouse{0.0f, 0.0f};
    Point<float> previousMouse{0.0f, 0.0f};
    Matrix4<float> viewMatrix;
    gui::View* cursorView = nullptr;
    std::uint32_t heldButtons = 0;
};

} // namespace tessera::demo
