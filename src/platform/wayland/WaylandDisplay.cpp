#include "WaylandInput.h"
#include "WaylandNative.h"
#include "WaylandSurface.h"

#include "../windowing/WindowingConnection.h"

#include <platform/Fatal.h>

#include "xdg-shell-client-protocol.h"

#include <libdecor.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace tessera::platform::wayland {

const char* const surfaceTag = "tessera";

namespace {

using windowing::WindowPointer;
using windowing::WindowState;

// The desktop's globals and the thread that reads the compositor's socket. Every thread's windows live on
// this one connection (a subsurface must be on its parent's), each thread's objects on an event queue of
// its own: the reader hands out what it reads and wakes the threads, whose drains dispatch their queues.
struct Process {
    wl_display* display = nullptr;
    std::string socket;
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    xdg_wm_base* shell = nullptr;
    wl_shm* shm = nullptr;
    wl_output* output = nullptr;
    std::atomic<int> outputWidth{0};
    std::atomic<int> outputHeight{0};
    // Every output's scale, as the reader's thread learns it; the windows' threads read it.
    std::mutex outputLock;
    std::vector<std::pair<wl_output*, int>> scales;

    std::mutex wakeLock;
    std::vector<int> wakes;

    // libdecor's context, null where it cannot start. Its objects are on the default queue, which the
    // reader dispatches: every libdecor call is made on the reader's thread.
    libdecor* decor = nullptr;
    std::thread::id reader;
    int readerWake = -1;
    std::mutex taskLock;
    std::deque<std::function<void()>> tasks;
};

Process* process = nullptr;

// Runs the task on the reader's thread and waits for it.
void onReader(const std::function<void()>& task)
{
    if (std::this_thread::get_id() == process->reader) {
        task();
        return;
    }
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    {
        std::lock_guard guard(process->taskLock);
        process->tasks.push_back([&] {
            task();
            done.set_value();
        });
    }
    const std::uint64_t one = 1;
    if (write(process->readerWake, &one, sizeof one) < 0) {
        // Full: the reader has a wake pending already.
    }
    finished.wait();
}

void runTasks()
{
    std::deque<std::function<void()>> taken;
    {
        std::lock_guard guard(process->taskLock);
        taken.swap(process->tasks);
    }
    for (const std::function<void()>& task : taken)
        task();
}

void ping(void*, xdg_wm_base* shell, uint32_t serial)
{
    xdg_wm_base_pong(shell, serial);
}
const xdg_wm_base_listener shellListener{&ping};

void outputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t)
{
}
void outputMode(void*, wl_output* output, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    if ((flags & WL_OUTPUT_MODE_CURRENT) && output == process->output) {
        process->outputWidth = width;
        process->outputHeight = height;
    }
}
void outputDone(void*, wl_output*)
{
}
void outputScale(void*, wl_output* output, int32_t factor)
{
    std::lock_guard guard(process->outputLock);
    for (auto& [each, scale] : process->scales) {
        if (each == output)
            scale = std::max(1, int(factor));
    }
}

int scaleOfOutput(wl_output* output)
{
    std::lock_guard guard(process->outputLock);
    for (const auto& [each, scale] : process->scales) {
        if (each == output)
            return scale;
    }
    return 1;
}
void outputText(void*, wl_output*, const char*)
{
}
const wl_output_listener outputListener{&outputGeometry, &outputMode, &outputDone,
                                        &outputScale,    &outputText, &outputText};

void global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto bind = [&](const wl_interface* type, uint32_t highest) {
        return wl_registry_bind(registry, name, type, std::min(version, highest));
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        process->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0)
        process->subcompositor = static_cast<wl_subcompositor*>(bind(&wl_subcompositor_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        process->shell = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
        xdg_wm_base_add_listener(process->shell, &shellListener, nullptr);
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        process->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0)
        bindSeat(registry, name, version);
    else if (std::strcmp(interface, wl_data_device_manager_interface.name) == 0)
        bindDataDeviceManager(registry, name, version);
    else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto* output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
        {
            std::lock_guard guard(process->outputLock);
            process->scales.emplace_back(output, 1);
        }
        if (!process->output)
            process->output = output;
        wl_output_add_listener(output, &outputListener, nullptr);
    }
}
void globalRemoved(void*, wl_registry*, uint32_t)
{
}
const wl_registry_listener registryListener{&global, &globalRemoved};

// Said on standard output once: every window of the process fails, and the first failure tells why.
void reportOnce(const std::string& text)
{
    static std::atomic<bool> reported{false};
    if (reported.exchange(true))
        return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

[[noreturn]] void lost()
{
    // A protocol error is this program's fault, not the compositor's: it is named before the end.
    if (int error = wl_display_get_error(process->display); error == EPROTO) {
        const wl_interface* interface = nullptr;
        uint32_t id = 0;
        uint32_t code = wl_display_get_protocol_error(process->display, &interface, &id);
        std::fprintf(stderr, "Wayland protocol error %u on %s@%u\n", code, interface ? interface->name : "?", id);
    }
    static char name[256];
    std::snprintf(name, sizeof name, "%s", process->socket.c_str());
    reportFatal(Fatal::COMPOSITOR_LOST, name);
}

void wakeAll()
{
    const std::uint64_t one = 1;
    std::lock_guard guard(process->wakeLock);
    for (int wake : process->wakes) {
        if (write(wake, &one, sizeof one) < 0) {
            // Full: the thread has a wake pending already.
        }
    }
}

// NOTE: a thread that reads the socket inside a call of its own (a round trip, the GL driver waiting for a
// buffer) may read events of another thread's queue while this one is between reads; waking every queue
// at a steady pace as well bounds how long such events wait.
void readEvents()
{
    wl_display* display = process->display;
    for (;;) {
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            lost();
        }
        pollfd watched[2] = {{wl_display_get_fd(display), POLLIN, 0}, {process->readerWake, POLLIN, 0}};
        int ready = poll(watched, 2, 100);
        if (ready > 0 && (watched[0].revents & (POLLIN | POLLERR | POLLHUP))) {
            if (wl_display_read_events(display) < 0)
                lost();
        } else {
            wl_display_cancel_read(display);
        }
        if (watched[1].revents & POLLIN) {
            std::uint64_t count = 0;
            if (read(process->readerWake, &count, sizeof count) < 0) {
                // Taken by the last round already.
            }
        }
        if (wl_display_dispatch_pending(display) < 0)
            lost();
        runTasks();
        wakeAll();
    }
}

void decorError(libdecor*, libdecor_error, const char* message)
{
    std::fprintf(stderr, "Wayland decorations: %s\n", message);
}

Process* open()
{
    const char* named = std::getenv("WAYLAND_DISPLAY");
    std::string socket = named && *named ? named : "wayland-0";
    wl_display* display = wl_display_connect(socket.c_str());
    if (!display) {
        reportOnce("Cannot open the Wayland display \"" + socket + "\" (WAYLAND_DISPLAY, XDG_RUNTIME_DIR).\n");
        return nullptr;
    }
    process = new Process;
    process->display = display;
    process->socket = socket;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    // The globals, then the events they send when bound (the output's mode).
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0)
        lost();
    if (!process->compositor || !process->subcompositor || !process->shell || !process->shm) {
        reportOnce("The Wayland display \"" + socket +
                   "\" lacks what windows need (wl_compositor, wl_subcompositor, xdg_wm_base, wl_shm).\n");
        wl_display_disconnect(display);
        delete process;
        process = nullptr;
        return nullptr;
    }
    process->readerWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Before the reader starts: it reads the globals again with round trips of its own.
    static libdecor_interface decorInterface = [] {
        libdecor_interface calls{};
        calls.error = &decorError;
        return calls;
    }();
    process->decor = libdecor_new(display, &decorInterface);
    // Its start ends with the answers to its own requests: a frame asked for before would have no
    // toplevel yet.
    // A compositor gone by then is lost as at any later moment (libdecor cannot be let go on a broken
    // connection).
    if (process->decor && (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0))
        lost();
    std::promise<void> started;
    std::thread([&started] {
        process->reader = std::this_thread::get_id();
        started.set_value();
        readEvents();
    }).detach();
    started.get_future().wait();
    return process;
}

// One thread's connection: its event queue, the globals as seen from it (new objects go to its queue) and
// the descriptor the reader wakes it through.
class Connection : public windowing::Connection {
public:
    Connection(int wake, wl_event_queue* queue)
        : windowing::Connection(windowing::waylandBackend(), currentThreadId(), wake), wake(wake), queue(queue)
    {
        compositor = wrap(process->compositor);
        subcompositor = wrap(process->subcompositor);
        shell = wrap(process->shell);
        shm = wrap(process->shm);
        std::lock_guard guard(process->wakeLock);
        process->wakes.push_back(wake);
    }

    ~Connection() override
    {
        {
            std::lock_guard guard(process->wakeLock);
            std::erase(process->wakes, wake);
        }
        for (void* wrapper : {static_cast<void*>(compositor), static_cast<void*>(subcompositor),
                              static_cast<void*>(shell), static_cast<void*>(shm)})
            wl_proxy_wrapper_destroy(wrapper);
        wl_event_queue_destroy(queue);
        close(wake);
    }

    template <typename T>
    T* wrap(T* proxy)
    {
        auto* wrapper = static_cast<T*>(wl_proxy_create_wrapper(proxy));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
        return wrapper;
    }

    void push(const InputEvent& event)
    {
        {
            std::lock_guard guard(inputLock);
            inputs.push_back(event);
        }
        const std::uint64_t one = 1;
        if (write(wake, &one, sizeof one) < 0) {
            // Full: a wake is pending already.
        }
    }

    std::deque<InputEvent> takeInput()
    {
        std::deque<InputEvent> taken;
        std::lock_guard guard(inputLock);
        taken.swap(inputs);
        return taken;
    }

    int wake;
    wl_event_queue* queue;
    std::uint64_t keyMapSeen = 0;
    std::mutex inputLock;
    std::deque<InputEvent> inputs;
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    xdg_wm_base* shell = nullptr;
    wl_shm* shm = nullptr;
};

Connection& waylandOf(windowing::Connection& connection)
{
    return static_cast<Connection&>(connection);
}

WindowPointer ownWindow(std::uintptr_t id)
{
    return windowing::findOwnWindow(reinterpret_cast<HWND>(id));
}

void flushNow()
{
    if (wl_display_flush(process->display) < 0 && errno != EAGAIN)
        lost();
}

// A plain buffer of the window's size in the light grey of an unpainted window.
wl_buffer* plainBuffer(Connection& connection, int width, int height)
{
    const int stride = width * 4;
    const std::size_t size = std::size_t(stride) * std::size_t(height);
    int file = memfd_create("tessera-window", MFD_CLOEXEC);
    if (file < 0)
        return nullptr;
    if (ftruncate(file, off_t(size)) != 0) {
        close(file);
        return nullptr;
    }
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (pixels == MAP_FAILED) {
        close(file);
        return nullptr;
    }
    std::fill_n(static_cast<std::uint32_t*>(pixels), std::size_t(width) * std::size_t(height), 0xFFF0F0F0u);
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(connection.shm, file, int32_t(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(file);
    return buffer;
}

void dropPlain(Surface& surface)
{
    if (surface.plain)
        wl_buffer_destroy(surface.plain);
    surface.plain = nullptr;
    surface.plainWidth = surface.plainHeight = 0;
}

// A window with no GL surface shows a plain buffer of its size once it may show one at all.
void showPlain(Connection& connection, WindowState& window)
{
    Surface& surface = surfaceOf(window);
    if (surface.eglWindow || !surface.shown || (isTopLevel(surface) && !surface.configured))
        return;
    windowing::Geometry geometry = window.currentGeometry();
    int width = std::max(1, geometry.width);
    int height = std::max(1, geometry.height);
    if (!surface.plain || surface.plainWidth != width || surface.plainHeight != height) {
        dropPlain(surface);
        surface.plain = plainBuffer(connection, width, height);
        surface.plainWidth = width;
        surface.plainHeight = height;
    }
    if (!surface.plain)
        return;
    wl_surface_set_buffer_scale(surface.surface, surface.scale);
    wl_surface_attach(surface.surface, surface.plain, 0, 0);
    wl_surface_damage_buffer(surface.surface, 0, 0, width, height);
    wl_surface_commit(surface.surface);
}

// The desktop's configure events: the size it asks for (none: the window's own) and the close request.
void toplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array* states)
{
    Surface& surface = *static_cast<Surface*>(data);
    surface.pendingWidth = width;
    surface.pendingHeight = height;
    surface.pendingPlaced = false;
    const auto* state = static_cast<const uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
        if (state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN || state[i] == XDG_TOPLEVEL_STATE_MAXIMIZED)
            surface.pendingPlaced = true;
    }
}

void toplevelClose(void* data, xdg_toplevel*)
{
    Surface& surface = *static_cast<Surface*>(data);
    WindowPointer window = ownWindow(surface.id);
    if (!window)
        return;
    if (std::shared_ptr<windowing::Connection> connection = window->connection.lock())
        connection->post(*window, WM_CLOSE, 0, 0);
}

void toplevelBounds(void*, xdg_toplevel*, int32_t, int32_t)
{
}

void toplevelCapabilities(void*, xdg_toplevel*, wl_array*)
{
}

const xdg_toplevel_listener toplevelListener{&toplevelConfigure, &toplevelClose, &toplevelBounds,
                                             &toplevelCapabilities};

void keepOwnSize(Surface& surface, int width, int height)
{
    surface.ownWidth = width;
    surface.ownHeight = height;
    surface.ownUnitsWidth = toUnits(surface, width);
    surface.ownUnitsHeight = toUnits(surface, height);
}

void printDecoration(WindowState& window);

// The desktop configured the window: the size it asks for (surface units; none: the window's own, which
// it may have left for a placed one), `placed` when that is the desktop's (full screen, maximised).
void applyConfigure(const WindowPointer& window, int unitsWidth, int unitsHeight, bool placed)
{
    Surface& surface = surfaceOf(*window);
    surface.configured = true;
    bool sized = unitsWidth > 0 && unitsHeight > 0;
    int width = sized ? toPixels(surface, unitsWidth) : surface.ownWidth;
    int height = sized ? toPixels(surface, unitsHeight) : surface.ownHeight;
    if (sized && !placed)
        keepOwnSize(surface, width, height);
    surface.placedWidth = sized && placed ? unitsWidth : 0;
    surface.placedHeight = sized && placed ? unitsHeight : 0;
    windowing::Geometry geometry = window->currentGeometry();
    if (width != geometry.width || height != geometry.height) {
        geometry.width = width;
        geometry.height = height;
        windowing::surfaceConfigured(window, geometry);
        resizeGlSurface(*window);
    }
    if (std::shared_ptr<windowing::Connection> connection = window->connection.lock())
        showPlain(waylandOf(*connection), *window);
    // A GL window shows its next frame: it is asked for one.
    windowing::addInvalidArea(*window, nullptr, true);
    if (surface.decorated)
        printDecoration(*window);
}

void shellConfigure(void* data, xdg_surface* shell, uint32_t serial)
{
    Surface& surface = *static_cast<Surface*>(data);
    xdg_surface_ack_configure(shell, serial);
    if (WindowPointer window = ownWindow(surface.id))
        applyConfigure(window, surface.pendingWidth, surface.pendingHeight, surface.pendingPlaced);
}

const xdg_surface_listener shellSurfaceListener{&shellConfigure};

// libdecor's frame, on the reader's thread: the configure is answered at once (its configuration lives
// only as long as the call), then handed to the window's thread as the xdg_surface's is.
void decorConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data)
{
    Surface& surface = *static_cast<Surface*>(data);
    int width = 0;
    int height = 0;
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height))
        width = height = 0;
    libdecor_window_state state = LIBDECOR_WINDOW_STATE_NONE;
    libdecor_configuration_get_window_state(configuration, &state);
    bool placed = state & (LIBDECOR_WINDOW_STATE_FULLSCREEN | LIBDECOR_WINDOW_STATE_MAXIMIZED);
    bool sized = width > 0 && height > 0;
    libdecor_state* content = libdecor_state_new(std::max(1, sized ? width : surface.ownUnitsWidth.load()),
                                                 std::max(1, sized ? height : surface.ownUnitsHeight.load()));
    libdecor_frame_commit(frame, content, configuration);
    libdecor_state_free(content);
    InputEvent event;
    event.type = InputEvent::CONFIGURE;
    event.window = surface.id;
    event.x = width;
    event.y = height;
    event.down = placed;
    deliverInput(event);
}

void decorClose(libdecor_frame*, void* data)
{
    InputEvent event;
    event.type = InputEvent::CLOSE;
    event.window = static_cast<Surface*>(data)->id;
    deliverInput(event);
}

// The decorations changed: the window's surface commits them (they are synchronised subsurfaces).
void decorCommit(libdecor_frame*, void* data)
{
    InputEvent event;
    event.type = InputEvent::COMMIT;
    event.window = static_cast<Surface*>(data)->id;
    deliverInput(event);
}

void decorDismissPopup(libdecor_frame*, const char*, void*)
{
}

libdecor_frame_interface decorFrameInterface = [] {
    libdecor_frame_interface calls{};
    calls.configure = &decorConfigure;
    calls.close = &decorClose;
    calls.commit = &decorCommit;
    calls.dismiss_popup = &decorDismissPopup;
    return calls;
}();

// Where the decorations drawn here put the title bar and its close button, for a test outside the
// program: window coordinates (the frame's top-left corner is 0, 0; the client area lies below the title
// bar), in the window's pixels. libdecor's cairo frame is a title bar above the client area, as wide, its
// buttons 32 surface units wide at its right end, the close button last.
void printDecoration(WindowState& window)
{
    const char* setting = std::getenv("TESSERA_DEBUG_DECORATION");
    if (!setting || std::strcmp(setting, "1") != 0)
        return;
    Surface& surface = surfaceOf(window);
    int left = 0;
    int top = 0;
    onReader([&] { libdecor_frame_translate_coordinate(surface.decorated, 0, 0, &left, &top); });
    windowing::Geometry geometry = window.currentGeometry();
    const std::string title = window.currentTitle();
    if (left == 0 && top == 0) {
        std::fprintf(stderr, "Decoration of \"%s\": the compositor's (none drawn by the window)\n", title.c_str());
        return;
    }
    constexpr int buttonWidth = 32;
    const int barWidth = geometry.width + toPixels(surface, 2 * left);
    const int barHeight = toPixels(surface, top);
    const int button = toPixels(surface, buttonWidth);
    std::fprintf(stderr,
                 "Decoration of \"%s\": title bar %d,%d %dx%d, close button %d,%d %dx%d, client area %d,%d %dx%d\n",
                 title.c_str(), 0, 0, barWidth, barHeight, barWidth - button, 0, button, barHeight,
                 toPixels(surface, left), barHeight, geometry.width, geometry.height);
    std::fflush(stderr);
}

void handleSurfaceEvent(const InputEvent& event)
{
    WindowPointer window = ownWindow(event.window);
    if (!window || !window->surface)
        return;
    Surface& surface = surfaceOf(*window);
    switch (event.type) {
    case InputEvent::CONFIGURE:
        applyConfigure(window, event.x, event.y, event.down);
        break;
    case InputEvent::CLOSE:
        if (std::shared_ptr<windowing::Connection> connection = window->connection.lock())
            connection->post(*window, WM_CLOSE, 0, 0);
        break;
    case InputEvent::COMMIT:
        if (surface.surface)
            wl_surface_commit(surface.surface);
        break;
    default:
        break;
    }
}

// The scale the surface's buffers use: the largest among its outputs', where the window's size is a whole
// number of surface units at it (the compositor refuses a buffer that is not), else the largest that is.
int bufferScaleOf(const Surface& surface, const windowing::Geometry& geometry)
{
    int wanted = 1;
    for (wl_output* output : surface.outputs)
        wanted = std::max(wanted, scaleOfOutput(output));
    for (int scale = wanted; scale > 1; --scale) {
        if (geometry.width % scale == 0 && geometry.height % scale == 0)
            return scale;
    }
    return 1;
}

// A view's position is in its parent's surface units.
void placeSubsurface(Surface& surface, const windowing::Geometry& geometry)
{
    int scale = 1;
    WindowPointer self = ownWindow(surface.id);
    if (WindowPointer parent = self ? self->parent.lock() : nullptr; parent && parent->surface)
        scale = surfaceOf(*parent).scale;
    wl_subsurface_set_position(surface.subsurface, geometry.x / scale, geometry.y / scale);
    wl_surface_commit(surface.parentSurface);
}

// The tracking sizes in surface units: the smallest rounded up, the largest down.
void applyLimits(Surface& surface)
{
    const MINMAXINFO& limits = surface.limits;
    auto up = [&](long pixels) { return (std::max(0, int(pixels)) + surface.scale - 1) / surface.scale; };
    auto down = [&](long pixels) { return toUnits(surface, std::max(0, int(pixels))); };
    if (surface.decorated) {
        // Of the client area: libdecor adds its decorations' size.
        onReader([&] {
            libdecor_frame_set_min_content_size(surface.decorated, up(limits.ptMinTrackSize.x),
                                                up(limits.ptMinTrackSize.y));
            libdecor_frame_set_max_content_size(surface.decorated, down(limits.ptMaxTrackSize.x),
                                                down(limits.ptMaxTrackSize.y));
        });
        return;
    }
    xdg_toplevel_set_min_size(surface.toplevel, up(limits.ptMinTrackSize.x), up(limits.ptMinTrackSize.y));
    xdg_toplevel_set_max_size(surface.toplevel, down(limits.ptMaxTrackSize.x), down(limits.ptMaxTrackSize.y));
}

// A new scale keeps the window's pixels: its surface units change, and with them where a view lies in
// its parent and the limits the desktop keeps.
void rescale(WindowState& window)
{
    Surface& surface = surfaceOf(window);
    windowing::Geometry geometry = window.currentGeometry();
    // The desktop's size stays its surface units: the window gets the pixels they hold now.
    const bool placed = surface.placedWidth > 0;
    if (placed) {
        geometry.width = surface.placedWidth;
        geometry.height = surface.placedHeight;
    }
    int scale = bufferScaleOf(surface, geometry);
    if (placed) {
        scale = 1;
        for (wl_output* output : surface.outputs)
            scale = std::max(scale, scaleOfOutput(output));
    }
    if (scale == surface.scale)
        return;
    surface.scale = scale;
    wl_surface_set_buffer_scale(surface.surface, scale);
    if (placed) {
        geometry.width *= scale;
        geometry.height *= scale;
        if (WindowPointer self = ownWindow(window.id))
            windowing::surfaceConfigured(self, geometry);
        resizeGlSurface(window);
    }
    if (isTopLevel(surface))
        applyLimits(surface);
    for (const WindowPointer& child : window.children) {
        if (child->surface && surfaceOf(*child).subsurface)
            placeSubsurface(surfaceOf(*child), child->currentGeometry());
    }
    if (std::shared_ptr<windowing::Connection> connection = window.connection.lock())
        showPlain(waylandOf(*connection), window);
    windowing::addInvalidArea(window, nullptr, true);
}

void surfaceEnter(void* data, wl_surface*, wl_output* output)
{
    WindowPointer window = ownWindow(reinterpret_cast<std::uintptr_t>(data));
    if (!window || !window->surface)
        return;
    Surface& surface = surfaceOf(*window);
    if (std::find(surface.outputs.begin(), surface.outputs.end(), output) == surface.outputs.end())
        surface.outputs.push_back(output);
    rescale(*window);
}

void surfaceLeave(void* data, wl_surface*, wl_output* output)
{
    WindowPointer window = ownWindow(reinterpret_cast<std::uintptr_t>(data));
    if (!window || !window->surface)
        return;
    std::erase(surfaceOf(*window).outputs, output);
    rescale(*window);
}

const wl_surface_listener surfaceListener{&surfaceEnter, &surfaceLeave};

void frameDone(void* data, wl_callback* callback, uint32_t)
{
    Surface& surface = *static_cast<Surface*>(data);
    if (surface.frame == callback)
        surface.frame = nullptr;
    wl_callback_destroy(callback);
}

const wl_callback_listener frameListener{&frameDone};

// The display entries.

std::shared_ptr<windowing::Connection> connect()
{
    static std::once_flag opened;
    std::call_once(opened, [] { open(); });
    if (!process)
        return nullptr;
    int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake < 0)
        return nullptr;
    wl_event_queue* queue = wl_display_create_queue(process->display);
    return std::make_shared<Connection>(wake, queue);
}

void drain(windowing::Connection& base)
{
    Connection& connection = waylandOf(base);
    std::uint64_t count = 0;
    if (read(connection.wake, &count, sizeof count) < 0) {
        // Nothing pending: the drain came for the queued calls.
    }
    if (wl_display_dispatch_queue_pending(process->display, connection.queue) < 0)
        lost();
    if (std::uint64_t generation = keyMapGeneration(); generation != connection.keyMapSeen) {
        connection.keyMapSeen = generation;
        fillKeyMap(connection.keyMap);
    }
    for (const InputEvent& event : connection.takeInput()) {
        if (event.type == InputEvent::CONFIGURE || event.type == InputEvent::CLOSE || event.type == InputEvent::COMMIT)
            handleSurfaceEvent(event);
        else
            handleInput(connection, event);
    }
    flushNow();
}

void flush(windowing::Connection& base, bool wait)
{
    Connection& connection = waylandOf(base);
    if (!wait) {
        flushNow();
        return;
    }
    if (wl_display_roundtrip_queue(process->display, connection.queue) < 0)
        lost();
    wakeAll();
}

POINT screenSize(windowing::Connection&)
{
    int width = process->outputWidth;
    int height = process->outputHeight;
    return width > 0 && height > 0 ? POINT{width, height} : POINT{1024, 768};
}

bool createSurface(windowing::Connection& base, WindowState& window)
{
    Connection& connection = waylandOf(base);
    auto surface = std::make_unique<Surface>();
    surface->id = window.id;
    windowing::Geometry geometry = window.currentGeometry();
    keepOwnSize(*surface, geometry.width, geometry.height);
    surface->surface = wl_compositor_create_surface(connection.compositor);
    if (!surface->surface)
        return false;
    wl_proxy_set_tag(reinterpret_cast<wl_proxy*>(surface->surface), &surfaceTag);
    // The seat's and the surface's events name surfaces: the window's id is what they are told by.
    wl_surface_add_listener(surface->surface, &surfaceListener, reinterpret_cast<void*>(window.id));
    if (window.isTopLevel() && process->decor) {
        // libdecor makes the surface a toplevel, decorated, and gives it the first commit.
        Surface* raw = surface.get();
        const std::string title = window.currentTitle();
        onReader([&] {
            raw->decorated = libdecor_decorate(process->decor, raw->surface, &decorFrameInterface, raw);
            if (!raw->decorated)
                return;
            libdecor_frame_set_app_id(raw->decorated, "tessera");
            libdecor_frame_set_title(raw->decorated, title.c_str());
            libdecor_frame_map(raw->decorated);
        });
        if (!surface->decorated)
            return false;
        window.surface = std::move(surface);
        flushNow();
        return true;
    }
    if (window.isTopLevel()) {
        surface->shell = xdg_wm_base_get_xdg_surface(connection.shell, surface->surface);
        xdg_surface_add_listener(surface->shell, &shellSurfaceListener, surface.get());
        surface->toplevel = xdg_surface_get_toplevel(surface->shell);
        xdg_toplevel_add_listener(surface->toplevel, &toplevelListener, surface.get());
        xdg_toplevel_set_title(surface->toplevel, window.currentTitle().c_str());
        xdg_toplevel_set_app_id(surface->toplevel, "tessera");
    } else {
        WindowPointer parent = window.parent.lock();
        if (!parent || !parent->surface)
            return false;
        surface->parentSurface = surfaceOf(*parent).surface;
        surface->subsurface =
            wl_subcompositor_get_subsurface(connection.subcompositor, surface->surface, surface->parentSurface);
        // A view renders at its own pace, not at its parent's commits.
        wl_subsurface_set_desync(surface->subsurface);
        const int scale = surfaceOf(*parent).scale;
        wl_subsurface_set_position(surface->subsurface, geometry.x / scale, geometry.y / scale);
    }
    // The first commit, with no buffer, asks the desktop for the first configure.
    wl_surface_commit(surface->surface);
    window.surface = std::move(surface);
    flushNow();
    return true;
}

void destroySurface(windowing::Connection&, WindowState& window, bool)
{
    if (!window.surface)
        return;
    forgetWindow(window.id);
    Surface& surface = surfaceOf(window);
    destroyGlSurface(window);
    dropPlain(surface);
    if (surface.frame)
        wl_callback_destroy(surface.frame);
    surface.frame = nullptr;
    if (surface.subsurface)
        wl_subsurface_destroy(surface.subsurface);
    if (surface.decorated)
        onReader([&] { libdecor_frame_unref(surface.decorated); });
    surface.decorated = nullptr;
    if (surface.toplevel)
        xdg_toplevel_destroy(surface.toplevel);
    if (surface.shell)
        xdg_surface_destroy(surface.shell);
    if (surface.surface)
        wl_surface_destroy(surface.surface);
    surface.subsurface = nullptr;
    surface.toplevel = nullptr;
    surface.shell = nullptr;
    surface.surface = nullptr;
    flushNow();
}

void mapSurface(windowing::Connection& base, WindowState& window, bool shown)
{
    Connection& connection = waylandOf(base);
    Surface& surface = surfaceOf(window);
    if (surface.shown == shown)
        return;
    surface.shown = shown;
    if (shown) {
        showPlain(connection, window);
        windowing::addInvalidArea(window, nullptr, true);
    } else {
        // A surface with no buffer is not shown; a top-level one starts over with a configure.
        wl_surface_attach(surface.surface, nullptr, 0, 0);
        wl_surface_commit(surface.surface);
        if (isTopLevel(surface)) {
            surface.configured = false;
            wl_surface_commit(surface.surface);
        }
    }
    flushNow();
}

void configureSurface(windowing::Connection& base, WindowState& window, const windowing::Geometry& from,
                      const windowing::Geometry& to)
{
    Connection& connection = waylandOf(base);
    Surface& surface = surfaceOf(window);
    if (surface.subsurface && !to.samePosition(from))
        placeSubsurface(surface, to);
    if (!to.sameSize(from)) {
        keepOwnSize(surface, to.width, to.height);
        // A size that is no whole number of surface units at the scale takes a smaller one.
        if (bufferScaleOf(surface, to) != surface.scale)
            rescale(window);
        resizeGlSurface(window);
        showPlain(connection, window);
    }
    flushNow();
}

void setTitle(windowing::Connection&, WindowState& window, const std::string& title)
{
    Surface& surface = surfaceOf(window);
    if (surface.decorated)
        onReader([&] { libdecor_frame_set_title(surface.decorated, title.c_str()); });
    else if (surface.toplevel)
        xdg_toplevel_set_title(surface.toplevel, title.c_str());
    flushNow();
}

void setSizeLimits(windowing::Connection&, WindowState& window, const MINMAXINFO& limits)
{
    Surface& surface = surfaceOf(window);
    surface.limits = limits;
    if (!isTopLevel(surface))
        return;
    applyLimits(surface);
    wl_surface_commit(surface.surface);
    flushNow();
}

// The desktop places a full-screen window itself, on an output of its choice, with a configure of the
// output's size.
bool askFullScreen(windowing::Connection&, WindowState& window, bool fullScreen)
{
    Surface& surface = surfaceOf(window);
    if (surface.decorated) {
        onReader([&] {
            if (fullScreen)
                libdecor_frame_set_fullscreen(surface.decorated, nullptr);
            else
                libdecor_frame_unset_fullscreen(surface.decorated);
        });
    } else if (surface.toplevel) {
        if (fullScreen)
            xdg_toplevel_set_fullscreen(surface.toplevel, nullptr);
        else
            xdg_toplevel_unset_fullscreen(surface.toplevel);
    } else {
        return false;
    }
    wl_surface_commit(surface.surface);
    flushNow();
    return true;
}

bool isPointerInside(windowing::Connection&, WindowState& window)
{
    return pointerWindow() == window.id;
}

void queryInput(windowing::Connection&, windowing::InputState&)
{
}

// A surface is the client's own: no other client can destroy it.
bool isSurfaceGone(windowing::Connection&, WindowState&)
{
    return false;
}

std::string characterKeyName(windowing::Connection&, unsigned int scanCode)
{
    return keyLabel(windowing::evdevKeycodeOfScanCode(scanCode));
}

bool setClipboardText(windowing::Connection&, WindowState&, const std::string& text)
{
    bool taken = setClipboard(text);
    flushNow();
    return taken;
}

bool getClipboardText(windowing::Connection&, WindowState&, std::string& text, unsigned int timeout)
{
    return readClipboard(text, timeout, &flushNow);
}

// NOTE: xdg-shell has no window icons (the desktop takes the icon its application id names): the core
// keeps what was asked, and the compositor shows its own.
void setIcons(windowing::Connection&, WindowState&, const windowing::IconImage*, const windowing::IconImage*)
{
}

void showCursor(windowing::Connection&, WindowState& window, const windowing::IconImage& cursor)
{
    wayland::showCursor(window.id, cursor);
    flushNow();
}

// A held button already keeps the pointer's events with the surface it was pressed on.
void capturePointer(windowing::Connection&, WindowState*)
{
}

// The output as one monitor.
std::vector<windowing::Monitor> monitors(windowing::Connection& connection)
{
    const POINT size = screenSize(connection);
    windowing::Monitor output;
    output.name = "wayland";
    output.area = RECT{0, 0, size.x, size.y};
    output.work = output.area;
    output.primary = true;
    return {output};
}

} // namespace

void deliverInput(const InputEvent& event)
{
    WindowPointer window = windowing::WindowRegistry::instance().find(event.window);
    if (!window)
        return;
    if (std::shared_ptr<windowing::Connection> connection = window->connection.lock())
        static_cast<Connection&>(*connection).push(event);
}

void requestFrame(windowing::Connection&, Surface& surface)
{
    if (surface.frame)
        wl_callback_destroy(surface.frame);
    surface.frame = wl_surface_frame(surface.surface);
    wl_callback_add_listener(surface.frame, &frameListener, &surface);
}

bool waitForFrame(windowing::Connection& base, Surface& surface, int milliseconds)
{
    Connection& connection = waylandOf(base);
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    bool woken = false;
    for (;;) {
        if (wl_display_dispatch_queue_pending(process->display, connection.queue) < 0)
            lost();
        if (!surface.frame)
            break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        flushNow();
        pollfd watched{connection.wake, POLLIN, 0};
        if (poll(&watched, 1, int(left.count()) + 1) > 0) {
            std::uint64_t count = 0;
            if (read(connection.wake, &count, sizeof count) > 0)
                woken = true;
        }
    }
    // The wakes taken here were also for the thread's loop (input waiting to be turned into messages).
    if (woken) {
        const std::uint64_t one = 1;
        if (write(connection.wake, &one, sizeof one) < 0) {
            // Full: a wake is pending already.
        }
    }
    if (!surface.frame)
        return true;
    wl_callback_destroy(surface.frame);
    surface.frame = nullptr;
    return false;
}

wl_compositor* processCompositor()
{
    return process->compositor;
}

wl_shm* processShm()
{
    return process->shm;
}

unsigned int surfaceId(HWND handle)
{
    WindowPointer window = windowing::findWindow(handle);
    if (!window || !window->surface)
        return 0;
    wl_surface* surface = surfaceOf(*window).surface;
    return surface ? wl_proxy_get_id(reinterpret_cast<wl_proxy*>(surface)) : 0;
}

HWND parentWindow(HWND handle)
{
    WindowPointer window = windowing::findWindow(handle);
    WindowPointer parent = window ? window->parent.lock() : nullptr;
    return parent ? parent->handle() : nullptr;
}

wl_display* processDisplay()
{
    return process ? process->display : nullptr;
}

void wakeAllQueues()
{
    if (process)
        wakeAll();
}

} // namespace tessera::platform::wayland

namespace tessera::platform::windowing {

// Surfaces of a Wayland compositor's desktop with GL contexts on EGL's Wayland platform.
const Backend& waylandBackend()
{
    using namespace wayland;
    static const Backend table{
        "wayland",
        DisplayEntries{&connect,          &drain,           &wayland::flush,   &screenSize,       &createSurface,
                       &destroySurface,   &mapSurface,      &configureSurface, &setTitle,         &setSizeLimits,
                       &askFullScreen,    &isPointerInside, &queryInput,       &characterKeyName, &setClipboardText,
                       &getClipboardText, &isSurfaceGone,   &setIcons,         &showCursor,       &capturePointer,
                       &monitors},
        ContextEntries{&loadFormats, &applyFormat, &wayland::createContext, &wayland::createContextWith,
                       &wayland::makeCurrent, &releaseCurrent, &wayland::swapBuffers, &wayland::setSwapInterval,
                       &wayland::getSwapInterval, &destroyContext},
    };
    return table;
}

} // namespace tessera::platform::windowing
