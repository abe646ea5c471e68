/*
 * Lists directories through the system's wide-character search and hands out records with UTF-8
 * names. A search starts with findFirstFile, which already delivers the first entry, goes on with
 * findNextFile until that returns false, and must be ended with findClose to free the handle.
 * Failures leave their reason in the thread's last error.
 */
#include "Win32Api.h"

#include <cstring>

namespace tessera::platform {

namespace {

HANDLE native(FindHandle handle)
{
    return win32::handle_cast<HANDLE>(handle);
}

// The portable record keeps the layout of the system's -A record; names are UTF-8 in it.
void fill(const WIN32_FIND_DATAW& found, FindData& data)
{
    std::memset(&data, 0, sizeof data);
    data.fileAttributes = found.dwFileAttributes;
    data.creationTime = {found.ftCreationTime.dwLowDateTime, found.ftCreationTime.dwHighDateTime};
    data.lastAccessTime = {found.ftLastAccessTime.dwLowDateTime, found.ftLastAccessTime.dwHighDateTime};
    data.lastWriteTime = {found.ftLastWriteTime.dwLowDateTime, found.ftLastWriteTime.dwHighDateTime};
    data.fileSizeHigh = found.nFileSizeHigh;
    data.fileSizeLow = found.nFileSizeLow;
    std::string name = win32::narrow(found.cFileName);
    // At most one byte less than the field is copied, so the zeroing above always leaves a
    // terminator; longer names are cut.
    std::strncpy(data.fileName, name.c_str(), sizeof data.fileName - 1);
    std::string shortName = win32::narrow(found.cAlternateFileName);
    std::strncpy(data.alternateFileName, shortName.c_str(), sizeof data.alternateFileName - 1);
}

// The directory part of a pattern, "." when it has none.
std::wstring directoryOf(const std::wstring& pattern)
{
    std::wstring::size_type separator = pattern.find_last_of(L"/\\");
    if (separator == std::wstring::npos)
        return L".";
    return separator == 0 ? pattern.substr(0, 1) : pattern.substr(0, separator);
}

} // namespace

char pathSeparator()
{
    return '\\';
}

bool isPathSeparator(char c)
{
    return c == '\\' || c == '/';
}

FindHandle findFirstFile(const char* pattern, FindData* data)
{
    if (!pattern || !data) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::wstring wide = win32::widen(pattern);
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(wide.c_str(), &found);
    // The system marks failure with INVALID_HANDLE_VALUE, while callers here get null.
    if (search == INVALID_HANDLE_VALUE) {
        // NOTE: Wine answers ERROR_INVALID_NAME when the directory part names a file; that directory is
        // as missing as one that does not exist.
        ::DWORD error = ::GetLastError();
        // The code is held in a local because the attribute query can overwrite the last error. It
        // changes only if the directory part is missing or is a file, as in "notes.txt\*"; a bad
        // pattern in a real directory keeps its own error.
        if (error == ERROR_INVALID_NAME || error == ERROR_DIRECTORY) {
            ::DWORD attributes = ::GetFileAttributesW(directoryOf(wide).c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
                error = ERROR_PATH_NOT_FOUND;
        }
        ::SetLastError(error);
        return nullptr;
    }
    fill(found, *data);
    return win32::handle_cast<FindHandle>(search);
}

bool findNextFile(FindHandle handle, FindData* data)
{
    if (!handle || !data) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    WIN32_FIND_DATAW found;
    // False means the end of the list as well as a failure; ERROR_NO_MORE_FILES as last error
    // tells the end. The caller's record is left untouched.
    if (!::FindNextFileW(native(handle), &found))
        return false;
    fill(found, *data);
    return true;
}

bool findClose(FindHandle handle)
{
    if (!handle) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return ::FindClose(native(handle)) != 0;
}

} // namespace tessera::platform
