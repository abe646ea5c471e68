#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace tessera::platform::x11 {

// What a connection's windows offer on the clipboard (see X11Clipboard.h).
struct ClipboardState {
    // The window of this connection that owns the selection, and its text (UTF-8); 0 when none.
    ::Window owner = 0;
    std::string text;

    // A transfer in increments to another client: the next share goes when it deletes the property.
    struct Transfer {
        ::Window requestor = 0;
        Atom property = 0;
        Atom type = 0;
        std::string data;
        std::size_t sent = 0;
    };
    std::vector<Transfer> transfers;
};

} // namespace tessera::platform::x11
