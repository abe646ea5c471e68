/*
 * Chooses, describes and sets the pixel format of a window's device context from the formats its
 * connection lists. A format's number is its place in that list plus one, which leaves 0 to mean
 * none. Choosing drops the formats that miss a minimum and scores the others, the lowest score
 * winning. Setting has the connection's contexts apply the format and then records its number in
 * the window, after which a different number is refused.
 */
#include <platform/PixelFormat.h>

#include "WindowingConnection.h"
#include "WindowingContext.h"

#include <climits>

namespace tessera::platform::windowing {

namespace {

// Samples and sRGB are minimums too; without a request for samples the fewest win (see distance).
bool meetsExtras(const Format& format, const PixelFormatExtras& extras)
{
    return format.samples >= extras.samples && (!extras.sRGB || format.sRGB);
}

bool meetsMinimums(const PIXELFORMATDESCRIPTOR& d, const PIXELFORMATDESCRIPTOR& request)
{
    // Only a wanted property excludes formats here. One that is present without being asked for
    // merely costs points in distance.
    bool wantsDouble = request.dwFlags & PFD_DOUBLEBUFFER;
    bool wantsStereo = request.dwFlags & PFD_STEREO;
    return (!wantsDouble || (d.dwFlags & PFD_DOUBLEBUFFER)) && (!wantsStereo || (d.dwFlags & PFD_STEREO)) &&
           d.cAlphaBits >= request.cAlphaBits && d.cDepthBits >= request.cDepthBits &&
           d.cStencilBits >= request.cStencilBits && d.cAccumBits >= request.cAccumBits &&
           d.cAuxBuffers >= request.cAuxBuffers;
}

// Lower is better: colour bits as close as possible (a shortfall weighs much more than an excess), then as
// little of everything else beyond the request as there is.
int distance(const Format& format, const PIXELFORMATDESCRIPTOR& request, const PixelFormatExtras& extras)
{
    const PIXELFORMATDESCRIPTOR& d = format.descriptor;
    // For a request of 24 colour bits, a format with 32 scores 8 * 4 = 32 and one with 16 scores 8
    // * 64 = 512.
    int score = d.cColorBits >= request.cColorBits ? (d.cColorBits - request.cColorBits) * 4
                                                   : (request.cColorBits - d.cColorBits) * 64;
    // None of these differences is negative, because only formats that passed meetsMinimums and
    // meetsExtras are scored. Any other format would gain from its shortfalls.
    score += (d.cAlphaBits - request.cAlphaBits) + (d.cDepthBits - request.cDepthBits) +
             (d.cStencilBits - request.cStencilBits) + (d.cAccumBits - request.cAccumBits) +
             (d.cAuxBuffers - request.cAuxBuffers) * 8;
    if (!(request.dwFlags & PFD_DOUBLEBUFFER) && (d.dwFlags & PFD_DOUBLEBUFFER))
        score += 16;
    if (!(request.dwFlags & PFD_STEREO) && (d.dwFlags & PFD_STEREO))
        score += 1024;
    // With no samples requested, a format with 4 adds 256.
    score += (format.samples - extras.samples) * 64;
    // Large enough that a slow format wins only where the others are worse by about 4096 points,
    // or where there is no other.
    if (format.slow)
        score += 4096;
    return score;
}

// Either both members are set or neither is, so callers test the window alone. The shared pointers
// keep both alive for the length of the call.
struct Target {
    WindowPointer window;
    std::shared_ptr<Connection> connection;
};

Target targetOf(HDC deviceContext)
{
    WindowPointer window = findWindow(deviceContext);
    if (!window || window->destroyed)
        return {};
    std::shared_ptr<Connection> connection = window->connection.lock();
    if (!connection)
        return {};
    return {window, connection};
}

const Format* find(const std::vector<Format>& formats, int number)
{
    // The pointer leads into the given list and is good only as long as that list stays unchanged.
    return number >= 1 && number <= static_cast<int>(formats.size()) ? &formats[number - 1] : nullptr;
}

} // namespace

const Format* formatOf(Connection& connection, int number)
{
    return find(connection.formats(), number);
}

} // namespace tessera::platform::windowing

namespace tessera::platform {

using namespace windowing;

int choosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* request)
{
    return choosePixelFormatWith(deviceContext, request, PixelFormatExtras{});
}

int choosePixelFormatWith(HDC deviceContext, const PIXELFORMATDESCRIPTOR* request, const PixelFormatExtras& extras)
{
    Target target = targetOf(deviceContext);
    if (!target.window || !request || request->iPixelType != PFD_TYPE_RGBA || extras.samples < 0)
        return 0;
    const std::vector<Format>& formats = target.connection->formats();
    int best = 0;
    int bestDistance = INT_MAX;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const Format& format = formats[i];
        if (!meetsMinimums(format.descriptor, *request) || !meetsExtras(format, extras))
            continue;
        int score = distance(format, *request, extras);
        // The strict comparison keeps the earliest of equal formats, so the order of the list
        // breaks ties. When no format qualifies, best stays 0.
        if (score < bestDistance) {
            bestDistance = score;
            best = static_cast<int>(i) + 1;
        }
    }
    return best;
}

BOOL describePixelFormatExtras(HDC deviceContext, int number, PixelFormatExtras* extras)
{
    Target target = targetOf(deviceContext);
    const Format* format = target.window ? find(target.connection->formats(), number) : nullptr;
    if (!format || !extras)
        return FALSE;
    extras->samples = format->samples;
    extras->sRGB = format->sRGB ? TRUE : FALSE;
    return TRUE;
}

BOOL setPixelFormat(HDC deviceContext, int number, const PIXELFORMATDESCRIPTOR*)
{
    Target target = targetOf(deviceContext);
    // The window's format fields are not under its lock, so only the owner thread may set them.
    if (!target.window || target.window->owner != currentThreadId())
        return FALSE;
    const Format* format = find(target.connection->formats(), number);
    if (!format)
        return FALSE;
    // Once format 5 is set, asking for 5 again succeeds and asking for 6 fails, both without
    // reaching the back end.
    if (target.window->pixelFormat)
        return target.window->pixelFormat == number ? TRUE : FALSE;
    if (!target.connection->contexts().applyFormat(*target.connection, *target.window, *format))
        return FALSE;
    // Recorded only after the format has been applied, so a failure leaves the window free to try
    // another number.
    target.window->pixelFormat = number;
    target.window->contextHook = &releaseIfBoundTo;
    return TRUE;
}

int describePixelFormat(HDC deviceContext, int number, UINT size, PIXELFORMATDESCRIPTOR* descriptor)
{
    Target target = targetOf(deviceContext);
    if (!target.window)
        return 0;
    const std::vector<Format>& formats = target.connection->formats();
    // A null descriptor asks only for the number of formats, and `number` is then ignored.
    if (descriptor) {
        const Format* format = find(formats, number);
        if (!format || size < sizeof(PIXELFORMATDESCRIPTOR))
            return 0;
        *descriptor = format->descriptor;
    }
    return static_cast<int>(formats.size());
}

int getPixelFormat(HDC deviceContext)
{
    Target target = targetOf(deviceContext);
    // 0 stands both for a window with no format yet and for a device context without a usable
    // window.
    return target.window ? target.window->pixelFormat : 0;
}

// Does nothing in a build without X11 or when another back end is in use.
void prefetchPixelFormats()
{
#ifdef TESSERA_WITH_X11
    // Only GLX lists the formats on a display connection of its own (see glx::loadFormats); the others ask
    // the connection the window is made on.
    if (backend() == &x11Backend())
        Connection::prefetchFormats(x11Backend().context);
#endif
}

} // namespace tessera::platform
