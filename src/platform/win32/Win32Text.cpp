#include "Win32Api.h"

namespace tessera::platform::win32 {

std::wstring widen(const char* text)
{
    if (!text || !*text)
        return std::wstring();
    int length = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    // NOTE: bytes that are not UTF-8 are taken as the ANSI code page, as the system's own -A calls would.
    UINT page = CP_UTF8;
    if (length == 0) {
        page = CP_ACP;
        length = ::MultiByteToWideChar(page, 0, text, -1, nullptr, 0);
    }
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
    ::MultiByteToWideChar(page, 0, text, -1, wide.data(), length);
    wide.resize(wide.size() - 1);
    return wide;
}

std::string narrow(const wchar_t* text)
{
    if (!text || !*text)
        return std::string();
    int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), length, nullptr, nullptr);
    bytes.resize(bytes.size() - 1);
    return bytes;
}

} // namespace tessera::platform::win32
