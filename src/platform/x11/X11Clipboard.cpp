#include "X11Clipboard.h"

#include "X11ErrorTrap.h"

#include <platform/Utf8.h>

#include <X11/Xatom.h>

#include <algorithm>
#include <chrono>
#include <poll.h>

namespace tessera::platform::x11 {

namespace {

// The largest share of one property change: well inside the smallest maximum request a server has.
constexpr std::size_t SHARE = 64 * 1024;

struct Atoms {
    Atom clipboard;
    Atom targets;
    Atom text;
    Atom incr;
    Atom property; // where our own requests are answered
};

Atoms atomsOf(Connection& connection)
{
    Display* display = connection.display();
    return Atoms{XInternAtom(display, "CLIPBOARD", False), XInternAtom(display, "TARGETS", False),
                 XInternAtom(display, "TEXT", False), XInternAtom(display, "INCR", False),
                 XInternAtom(display, "TESSERA_CLIPBOARD", False)};
}

std::string latin1OfUtf8(const std::string& text)
{
    std::string latin1;
    for (char32_t code : codePointsOfUtf8(text))
        latin1 += code <= 0xFF ? static_cast<char>(code) : '?';
    return latin1;
}

std::string utf8OfLatin1(const std::string& text)
{
    std::string utf8;
    for (unsigned char c : text)
        appendUtf8(utf8, c);
    return utf8;
}

// Waits, reading the connection, for an event the predicate picks; false when the time is up first.
bool waitForEvent(Display* display, XEvent& event, Bool (*predicate)(Display*, XEvent*, XPointer), XPointer argument,
                  std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        if (XCheckIfEvent(display, &event, predicate, argument))
            return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
    }
}

struct Awaited {
    ::Window window;
    Atom property;
};

Bool isSelectionNotify(Display*, XEvent* event, XPointer argument)
{
    auto* awaited = reinterpret_cast<Awaited*>(argument);
    return event->type == SelectionNotify && event->xselection.requestor == awaited->window;
}

Bool isNewShare(Display*, XEvent* event, XPointer argument)
{
    auto* awaited = reinterpret_cast<Awaited*>(argument);
    return event->type == PropertyNotify && event->xproperty.window == awaited->window &&
           event->xproperty.atom == awaited->property && event->xproperty.state == PropertyNewValue;
}

// Reads and deletes the property; its type and bytes (8-bit items only).
bool takeProperty(Display* display, ::Window window, Atom property, Atom& type, std::string& bytes)
{
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 0x1FFFFFFF, True, AnyPropertyType, &type, &format, &count,
                           &left, &data) != Success)
        return false;
    if (data && format == 8)
        bytes.assign(reinterpret_cast<const char*>(data), count);
    else
        bytes.clear();
    if (data)
        XFree(data);
    return type != None;
}

// Asks the owner for the selection as the target; its bytes and the type they came as.
bool convert(Connection& connection, ::Window window, Atom target, std::chrono::steady_clock::time_point deadline,
             std::string& bytes, Atom& type)
{
    Display* display = connection.display();
    Atoms atoms = atomsOf(connection);
    XDeleteProperty(display, window, atoms.property);
    XConvertSelection(display, atoms.clipboard, target, atoms.property, window, CurrentTime);
    XFlush(display);
    Awaited awaited{window, atoms.property};
    XEvent event;
    if (!waitForEvent(display, event, isSelectionNotify, reinterpret_cast<XPointer>(&awaited), deadline) ||
        event.xselection.property == None)
        return false;
    if (!takeProperty(display, window, atoms.property, type, bytes))
        return false;
    if (type != atoms.incr)
        return true;
    // In increments: deleting the property (done as it was read) asks for each next share; an empty one ends.
    std::string whole;
    for (;;) {
        if (!waitForEvent(display, event, isNewShare, reinterpret_cast<XPointer>(&awaited), deadline))
            return false;
        std::string share;
        // The change that first put INCR there is told too: by now nothing is there for it.
        if (!takeProperty(display, window, atoms.property, type, share))
            continue;
        if (share.empty())
            break;
        whole += share;
    }
    bytes = std::move(whole);
    return true;
}

// The next share of a transfer in increments; the empty one after the last ends it.
bool sendShare(Display* display, ClipboardState::Transfer& transfer)
{
    std::size_t length = std::min(SHARE, transfer.data.size() - transfer.sent);
    XChangeProperty(display, transfer.requestor, transfer.property, transfer.type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(transfer.data.data() + transfer.sent),
                    static_cast<int>(length));
    transfer.sent += length;
    return length > 0;
}

// Puts the text in the requestor's property as the type: at once, or the start of a transfer in increments.
void offer(Connection& connection, const XSelectionRequestEvent& request, Atom property, Atom type, std::string data)
{
    Display* display = connection.display();
    if (data.size() <= SHARE) {
        XChangeProperty(display, request.requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
        return;
    }
    XSelectInput(display, request.requestor, PropertyChangeMask);
    long size = static_cast<long>(data.size());
    XChangeProperty(display, request.requestor, property, atomsOf(connection).incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    connection.clipboard.transfers.push_back({request.requestor, property, type, std::move(data), 0});
}

} // namespace

bool setClipboardText(windowing::Connection& shared, WindowState& window, const std::string& text)
{
    Connection& connection = x11Of(shared);
    Display* display = connection.display();
    ::Window xid = xidOf(window);
    XSetSelectionOwner(display, atomsOf(connection).clipboard, xid, CurrentTime);
    if (XGetSelectionOwner(display, atomsOf(connection).clipboard) != xid)
        return false;
    connection.clipboard.owner = xid;
    // Bytes that are not UTF-8 are taken as Latin-1, as for titles.
    connection.clipboard.text = isUtf8(text) ? text : utf8OfLatin1(text);
    return true;
}

bool getClipboardText(windowing::Connection& shared, WindowState& window, std::string& text, unsigned int timeout)
{
    Connection& connection = x11Of(shared);
    Display* display = connection.display();
    ::Window owner = XGetSelectionOwner(display, atomsOf(connection).clipboard);
    if (owner == None)
        return false;
    // Our own window would have to answer on this very thread.
    if (owner == connection.clipboard.owner) {
        text = connection.clipboard.text;
        return true;
    }
    ::Window xid = xidOf(window);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, xid, &attributes);
    XSelectInput(display, xid, attributes.your_event_mask | PropertyChangeMask);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    bool got = false;
    for (Atom target : {connection.utf8String, Atom(XA_STRING)}) {
        std::string bytes;
        Atom type = None;
        if (convert(connection, xid, target, deadline, bytes, type)) {
            text = type == XA_STRING ? utf8OfLatin1(bytes) : bytes;
            got = true;
            break;
        }
    }
    XSelectInput(display, xid, attributes.your_event_mask);
    XFlush(display);
    return got;
}

void onSelectionRequest(Connection& connection, const XSelectionRequestEvent& request)
{
    Display* display = connection.display();
    Atoms atoms = atomsOf(connection);
    const ClipboardState& state = connection.clipboard;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // Clients of old give no property: the target names it.
    Atom property = request.property != None ? request.property : request.target;
    ErrorTrap trap(display);
    if (request.selection == atoms.clipboard && state.owner && request.owner == state.owner) {
        if (request.target == atoms.targets) {
            Atom targets[] = {atoms.targets, connection.utf8String, XA_STRING, atoms.text};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets), 4);
            reply.property = property;
        } else if (request.target == connection.utf8String || request.target == atoms.text) {
            offer(connection, request, property, connection.utf8String, state.text);
            reply.property = property;
        } else if (request.target == XA_STRING) {
            offer(connection, request, property, XA_STRING, latin1OfUtf8(state.text));
            reply.property = property;
        }
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    // A requestor that went away meanwhile is no fault of ours.
    trap.sync();
}

void onSelectionClear(Connection& connection, const XSelectionClearEvent& event)
{
    if (event.selection == atomsOf(connection).clipboard && event.window == connection.clipboard.owner)
        forgetClipboardOwner(connection, event.window);
}

void onPropertyNotify(Connection& connection, const XPropertyEvent& event)
{
    if (event.state != PropertyDelete)
        return;
    auto& transfers = connection.clipboard.transfers;
    auto found = std::find_if(transfers.begin(), transfers.end(), [&](const ClipboardState::Transfer& transfer) {
        return transfer.requestor == event.window && transfer.property == event.atom;
    });
    if (found == transfers.end())
        return;
    Display* display = connection.display();
    ErrorTrap trap(display);
    bool more = sendShare(display, *found);
    // A requestor that went away ends its transfer.
    bool failed = trap.sync() != 0;
    if (more && !failed)
        return;
    if (!failed)
        XSelectInput(display, found->requestor, NoEventMask);
    transfers.erase(found);
}

void forgetClipboardOwner(Connection& connection, ::Window xid)
{
    if (connection.clipboard.owner != xid || !xid)
        return;
    connection.clipboard.owner = 0;
    connection.clipboard.text.clear();
}

} // namespace tessera::platform::x11
