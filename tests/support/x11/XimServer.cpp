/*
 * Runs uim's XIM bridge as a child process for as long as an XimServer lives. The constructor
 * builds a private folder with uim's files, a home and a compiled locale, registers the method
 * there, starts the bridge and polls the root window until the bridge is listed. Only then does it
 * change this process's environment. Each failing step stores its reason and returns early. The
 * destructor works from what Native recorded, so it also cleans up after a construction that
 * stopped halfway.
 */
#include "XimServer.h"

#include "support/TempFolder.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace tessera::test {

namespace {

constexpr const char* UIM_DATA = "/usr/share/uim";
// NOTE: without a pre-edit window of the client's, the bridge draws the pre-edit itself in core X fonts of
// the locale's character set, and ends ("XCreateFontSet failed") when the server has none: Xvfb starts
// with its built-in fonts only.
constexpr const char* CORE_FONTS = "/usr/share/fonts/X11/misc";

pid_t spawn(std::vector<std::string> arguments, const std::vector<std::string>& extraEnvironment)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> argv;
    // These pointers, and those to the environment entries below, lead into the strings, so
    // neither vector may change before the spawn.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Zero stands for no child, since a real child's id is never 0. runToEnd and the server field
    // rely on that.
    return failed ? 0 : child;
}

bool runToEnd(pid_t child)
{
    int status = 0;
    // The child is tested first, because waitpid with 0 would wait for any child of the process
    // group. A child that was killed or ended with another code than 0 counts as a failure.
    return child && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether the root window lists the server among the display's input-method servers and the server owns
// its selection: a server that ended leaves its name in the list.
bool registered(Display* display, const char* server)
{
    // True looks the atom up without creating it. None then means that no server has ever
    // registered on this display.
    Atom serversAtom = XInternAtom(display, "XIM_SERVERS", True);
    Atom wanted = XInternAtom(display, server, True);
    if (serversAtom == None || wanted == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), serversAtom, 0, 1024, False, XA_ATOM, &type, &format,
                           &count, &after, &data) != Success)
        return false;
    bool found = false;
    // Items of format 32 arrive as longs, the size of an Atom, so the array can be read directly.
    for (unsigned long i = 0; data && format == 32 && i < count; ++i)
        found = found || reinterpret_cast<Atom*>(data)[i] == wanted;
    if (data)
        XFree(data);
    return found && XGetSelectionOwner(display, wanted) != None;
}

std::vector<std::string> fontPathOf(Display* display)
{
    int count = 0;
    char** entries = XGetFontPath(display, &count);
    // A null list becomes an empty vector, with the count left out of the arithmetic.
    std::vector<std::string> path(entries, entries + (entries ? count : 0));
    if (entries)
        XFreeFontPath(entries);
    return path;
}

void setFontPath(Display* display, const std::vector<std::string>& path)
{
    std::vector<char*> entries;
    for (const std::string& entry : path)
        entries.push_back(const_cast<char*>(entry.c_str()));
    // Replaces the server's whole path, for all its clients, so callers pass the complete list and
    // not just an addition.
    XSetFontPath(display, entries.data(), static_cast<int>(entries.size()));
    XSync(display, False);
}

// Puts the core fonts on the display's font path when they are installed and not on it; `before` keeps
// the path as it was.
bool addCoreFonts(Display* display, std::vector<std::string>& before)
{
    // The server accepts a directory on its font path only with this index in it.
    if (!std::filesystem::exists(std::string(CORE_FONTS) + "/fonts.dir"))
        return false;
    before = fontPathOf(display);
    for (const std::string& entry : before) {
        // Compares the beginning only, so an entry with a suffix such as ":unscaled" counts as
        // present too.
        if (entry.rfind(CORE_FONTS, 0) == 0)
            return false;
    }
    std::vector<std::string> path = before;
    path.push_back(CORE_FONTS);
    setFontPath(display, path);
    return true;
}

} // namespace

struct XimServer::Native {
    // Removed with Native, after the destructor's body has stopped the server that uses its files.
    TempFolder folder{"tessera-xim"};
    pid_t server = 0;
    // The display's font path before the scope added the core fonts; empty when it added none.
    std::vector<std::string> fontPath;
    // This flag decides whether the path is put back. An empty fontPath cannot, because
    // addCoreFonts also fills it when the fonts were on the path already.
    bool fontsAdded = false;
    // The environment's settings before the scope, by name (none: unset).
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;

    void set(const std::string& name, const std::string& value)
    {
        // The old value is copied before setenv, which may invalidate the pointer. A variable that
        // was unset is kept apart from one set to an empty text.
        const char* before = std::getenv(name.c_str());
        saved.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }
};

XimServer::XimServer(const std::string& engine, const std::string& language) : native(std::make_unique<Native>())
{
    if (!std::filesystem::exists(std::string(UIM_DATA) + "/im.scm")) {
        why = "uim's data (uim-data, uim-xim) is not installed";
        return;
    }
    // uim's own files, with a module list of this scope's own in place of the machine's.
    const std::string scm = native->folder.makeFolder("scm");
    for (const auto& entry : std::filesystem::directory_iterator(UIM_DATA)) {
        std::string name = entry.path().filename().string();
        if (name != "installed-modules.scm" && name != "loader.scm")
            std::filesystem::create_symlink(entry.path(), std::filesystem::path(scm) / name);
    }
    const std::string scmSetting = "LIBUIM_SCM_FILES=" + scm;
    const std::string home = "HOME=" + native->folder.makeFolder("home");
    const std::string locales = native->folder.makeFolder("locales");
    const std::string locale = language + ".UTF-8";
    // The slash in the output path makes localedef write a directory there. For vi_VN it is
    // locales/vi_VN.UTF-8, which LOCPATH and LC_ALL name together.
    if (!runToEnd(spawn({"localedef", "-i", language, "-f", "UTF-8", locales + "/" + locale}, {}))) {
        why = "localedef could not make the " + locale + " locale (the locales package has its sources)";
        return;
    }
    const std::vector<std::string> serverEnvironment{scmSetting, home, "LOCPATH=" + locales, "LC_ALL=" + locale};
    if (!runToEnd(spawn({"uim-module-manager", "--register", engine, "--path", scm}, {scmSetting, home}))) {
        why = "uim-module-manager could not register the " + engine + " method";
        return;
    }
    // The id is stored at once, so the destructor ends the bridge even when a later step fails.
    native->server = spawn({"uim-xim", "--engine=" + engine}, serverEnvironment);
    if (!native->server) {
        why = "uim-xim does not start";
        return;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        why = "no X display";
        return;
    }
    // Done before the wait, so the fonts are there by the time a client can use the bridge.
    if (addCoreFonts(display, native->fontPath))
        native->fontsAdded = true;
    bool up = false;
    // Up to 200 rounds of 25 ms, about five seconds.
    for (int i = 0; i < 200 && !up; ++i) {
        up = registered(display, "@server=uim");
        if (!up)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    XCloseDisplay(display);
    if (!up) {
        why = "uim-xim did not register with the display";
        return;
    }
    // These come last, so that a scope without a server leaves the program's environment as it
    // was.
    native->set("XMODIFIERS", "@im=uim");
    native->set("LOCPATH", locales);
    native->set("LC_ALL", locale);
}

XimServer::~XimServer()
{
    // Goes backwards, so that a name set twice would end with its oldest value.
    for (auto entry = native->saved.rbegin(); entry != native->saved.rend(); ++entry) {
        if (entry->second)
            setenv(entry->first.c_str(), entry->second->c_str(), 1);
        else
            unsetenv(entry->first.c_str());
    }
    if (native->server) {
        kill(native->server, SIGTERM);
        int status = 0;
        // Collects the child, so it leaves no zombie and has ended before its folder goes.
        waitpid(native->server, &status, 0);
    }
    if (native->fontsAdded) {
        // The constructor closed its connection, so a new one is needed; without a display there
        // is no path left to restore.
        if (Display* display = XOpenDisplay(nullptr)) {
            setFontPath(display, native->fontPath);
            XCloseDisplay(display);
        }
    }
}

} // namespace tessera::test
