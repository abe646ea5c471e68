#pragma once

#include "X11Connection.h"

#include <string>
#include <vector>

// The clipboard on X11: the CLIPBOARD selection. A connection's window that set text owns the selection
// and answers other clients' requests for it on its thread (TARGETS, UTF8_STRING, STRING and TEXT; texts
// larger than one request's share go in increments, INCR); getting converts the selection into a
// property of the asking window and waits for it, increments included, within a time-out.
namespace tessera::platform::x11 {

// The display entries.
bool setClipboardText(windowing::Connection& connection, WindowState& window, const std::string& text);
bool getClipboardText(windowing::Connection& connection, WindowState& window, std::string& text, unsigned int timeout);

// The events of the selection protocol, as the connection reads them.
void onSelectionRequest(Connection& connection, const XSelectionRequestEvent& event);
void onSelectionClear(Connection& connection, const XSelectionClearEvent& event);
void onPropertyNotify(Connection& connection, const XPropertyEvent& event);
// The window goes: it owns the selection no longer.
void forgetClipboardOwner(Connection& connection, ::Window xid);

} // namespace tessera::platform::x11
