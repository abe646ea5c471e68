#include "Win32Api.h"

#include <platform/FileReplace.h>

namespace tessera::platform {

// The narrow names are the C library's (the ANSI code page), as the files were made with.
BOOL replaceFile(const char* from, const char* to)
{
    if (!from || !to) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ::MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? TRUE : FALSE;
}

} // namespace tessera::platform
