#pragma once

#include <cstdint>

// Opaque handles of the windowing layer. They are never dereferenced by their holders: a window or device
// context handle is a number that the back end looks up, so a handle of a destroyed window is merely stale
// (every call on it fails) instead of dangling.
namespace tessera::platform {

struct WindowRecord;
struct DeviceContextHandle;
struct GlContextHandle;
struct PaletteHandle;
struct InstanceHandle;
struct IconHandle;
struct CursorHandle;
struct BrushHandle;
struct MonitorHandle;

using HWND = WindowRecord*;
using HDC = DeviceContextHandle*;
using HGLRC = GlContextHandle*;
using HPALETTE = PaletteHandle*;
using HINSTANCE = InstanceHandle*;
using HICON = IconHandle*;
using HCURSOR = CursorHandle*;
using HBRUSH = BrushHandle*;
using HMONITOR = MonitorHandle*;

using BOOL = int;
constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;
using ATOM = std::uint16_t;
using LONG_PTR = std::intptr_t;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;

struct POINT {
    std::int32_t x;
    std::int32_t y;
};

struct RECT {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

} // namespace tessera::platform
