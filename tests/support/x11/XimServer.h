#pragma once

#include <memory>
#include <string>

namespace tessera::test {

// An input-method server on the test's X display, for one scope: uim's XIM bridge with one of uim's own
// composing methods (no desktop session, no daemon), found through XMODIFIERS by the connections opened
// while it runs. Its module list is private to the scope, so the machine's uim settings play no part.
// NOTE: the bridge serves the locales of its method's language only, and the machine has none of them
// generated: the scope makes one of its own (LOCPATH) and sets it as the environment's locale (LC_ALL),
// as a user of that language has it, while the program itself stays in its own locale.
class XimServer {
public:
    // `engine` is a uim method name and `language` a locale of its language without the character set
    // ("viqr", "vi_VN": Vietnamese letters composed from ASCII).
    XimServer(const std::string& engine, const std::string& language);
    ~XimServer();
    XimServer(const XimServer&) = delete;
    XimServer& operator=(const XimServer&) = delete;

    // Why no server runs here; empty when it runs and has registered itself with the display.
    const std::string& unavailable() const { return why; }

private:
    struct Native;
    std::unique_ptr<Native> native;
    std::string why;
};

} // namespace tessera::test
