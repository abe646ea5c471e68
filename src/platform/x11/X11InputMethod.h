#pragma once

#include "X11Connection.h"

#include <string>

// Characters from key events. Each connection opens one input method and each top-level window has an
// input context on it, so that Compose sequences, dead keys, AltGr levels and input-method servers give
// whole characters, read as UTF-8 (Xutf8LookupString) and handed on as code points.
//
// The program's locale does not change what arrives: the input method is opened while LC_CTYPE is a
// UTF-8 locale for a moment (C.UTF-8, else en_US.UTF-8) unless it is one already, and the program's own
// setting is put back at once; the method keeps the character set it was opened with. Without any input
// method the characters come from the key's symbol alone (Unicode and Latin-1 symbols, and the control
// characters of the Control key), without composition. Owner thread of the connection.
namespace tessera::platform::x11 {

// Opens the connection's input method; none is no fault (see above).
void openInputMethod(Connection& connection);
// Destroys the contexts still open on the connection's windows, then the method.
void closeInputMethod(Connection& connection);

// The top-level window's context, created on its current X window (again after the window is recreated).
void attachInputContext(Connection& connection, WindowState& window);
void detachInputContext(WindowState& window);
// Keeps the context's focus with the window's keyboard focus.
void focusInputContext(WindowState& window, bool focused);

// The display entries of composition: the pre-edit shown in the window takes a context of the callbacks
// style (made anew, as a context's style is fixed when it is made) when the method offers it, else the
// context keeps the style without pre-edit; the caret is the context's spot location.
bool setCompositionInWindow(windowing::Connection& connection, WindowState& window, bool inWindow);
bool getCompositionText(windowing::Connection& connection, WindowState& window, std::string& text, int& caret);
bool setCompositionCaret(windowing::Connection& connection, WindowState& window, const RECT& caret);

// The display entry: the current layout's label of a key that types a character.
std::string characterKeyName(windowing::Connection& connection, unsigned int scanCode);

// What the key press typed, in order (empty for a modifier, or a dead key waiting for the next key).
std::u32string charactersOf(WindowState* window, XKeyEvent& event);

} // namespace tessera::platform::x11
