#pragma once

#include "X11Connection.h"

// The X11 back end's display entries (see windowing/WindowingBackend.h).
namespace tessera::platform::x11 {

void drain(windowing::Connection& connection);
void flush(windowing::Connection& connection, bool wait);
POINT screenSize(windowing::Connection& connection);
bool createSurface(windowing::Connection& connection, WindowState& window);
void destroySurface(windowing::Connection& connection, WindowState& window, bool onServer);
void mapSurface(windowing::Connection& connection, WindowState& window, bool shown);
void configureSurface(windowing::Connection& connection, WindowState& window, const Geometry& from, const Geometry& to);
void setTitle(windowing::Connection& connection, WindowState& window, const std::string& title);
void setSizeLimits(windowing::Connection& connection, WindowState& window, const MINMAXINFO& limits);
bool askFullScreen(windowing::Connection& connection, WindowState& window, bool fullScreen);
bool isPointerInside(windowing::Connection& connection, WindowState& window);
// Where the pointer is in the window (x, y) and on the screen (rootX, rootY); false when it is on another
// screen.
bool queryPointerIn(Display* display, ::Window xid, int& x, int& y, int& rootX, int& rootY);
void queryInput(windowing::Connection& connection, windowing::InputState& state);
bool isSurfaceGone(windowing::Connection& connection, WindowState& window);
void setIcons(windowing::Connection& connection, WindowState& window, const windowing::IconImage* big,
              const windowing::IconImage* small);
void showCursor(windowing::Connection& connection, WindowState& window, const windowing::IconImage& cursor);
void capturePointer(windowing::Connection& connection, WindowState* window);
bool holdPointer(windowing::Connection& connection, WindowState& window, UINT mode);
std::vector<windowing::Monitor> monitors(windowing::Connection& connection);
// Asks the server for the events of monitor and resource-database changes on the connection.
void watchDisplayChanges(Connection& connection);
// Handles such an event (telling the windows); false for every other event.
bool translateDisplayEvent(Connection& connection, XEvent& event);

} // namespace tessera::platform::x11
