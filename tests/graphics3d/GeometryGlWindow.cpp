#include "GeometryGlFixture.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

bool openGeometryGlWindow(int width, int height)
{
    static int state = 0; // 0 not tried, 1 open, -1 failed
    if (state != 0)
        return state > 0;
    state = -1;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const int attributes[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE,
                              GLX_RGBA_BIT, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE,
                              24, GLX_DOUBLEBUFFER, True, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    if (!configs || count == 0)
        return false;
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[0]);
    Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes windowAttributes{};
    windowAttributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    Window window = XCreateWindow(display, root, 0, 0, unsigned(width), unsigned(height), 0, visual->depth,
                                  InputOutput, visual->visual, CWColormap, &windowAttributes);
    XMapWindow(display, window);
    XSync(display, False);
    GLXContext context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
    XFree(visual);
    XFree(configs);
    if (!context || !glXMakeCurrent(display, window, context))
        return false;
    state = 1;
    return true;
}
