# cmake -DSOURCE_DIR=<tree> -P CheckBoundary.cmake
#
# Above src/platform/ the code is portable: no file in src/tessera, demo, examples or tools includes a
# Win32, X11, GLX or POSIX header, a back end's own header (platform/x11/..., platform/win32/...), or names
# the raw types and calls of those systems. The Win32-spelled names the portable platform headers declare
# (platform::HWND, platform::LRESULT, ...) are the framework's own and are allowed.
cmake_minimum_required(VERSION 3.25)

set(folders src/tessera demo examples tools)
set(patterns *.h *.hh *.hpp *.inl *.c *.cc *.cpp *.cxx)

# Headers, matched against the name between the brackets or quotes.
set(forbidden_headers
    # Win32
    "^(windows|windowsx|winbase|windef|winuser|wingdi|winnt|winerror|wincon|winreg|winsock2?|ws2tcpip|mmsystem|shlobj|shellapi|shlwapi|commctrl|objbase|tchar|io|direct|process|conio|malloc)\\.h$"
    "^(processthreadsapi|synchapi|fileapi|handleapi|memoryapi|libloaderapi|errhandlingapi|sysinfoapi|timeapi)\\.h$"
    # X11, XCB, GLX, WGL, EGL
    "^X11/" "^xcb/" "^GL/glx" "^GL/wgl" "^EGL/"
    # POSIX
    "^(unistd|pthread|fcntl|dirent|dlfcn|poll|termios|semaphore|sched|spawn|glob|pwd|grp|netdb|libgen|strings|syslog|utime|fnmatch|wordexp|langinfo|iconv|aio|mqueue|ucontext|execinfo|err)\\.h$"
    "^sys/" "^netinet/" "^arpa/"
    # the back ends' own headers
    "(^|/)platform/(posix|x11|glx|win32|wgl)/")

# Raw types and calls of those systems, as words of the code (comments are dropped first).
set(forbidden_words
    # Win32 types the portable headers do not declare
    "HANDLE" "HMODULE" "HKEY" "HGLOBAL" "LPVOID" "LPCVOID" "LPSTR" "LPCSTR" "LPWSTR" "LPCWSTR" "WCHAR"
    "CRITICAL_SECTION" "OVERLAPPED" "SECURITY_ATTRIBUTES" "WIN32_FIND_DATA[AW]?" "SOCKET" "FILETIME"
    "CreateFile[AW]?" "CreateThread" "_beginthreadex" "LoadLibrary[AW]?" "GetProcAddress" "CloseHandle"
    # Xlib and GLX
    "Display[ \t]*\\*" "XEvent" "XID" "Colormap" "Visual[ \t]*\\*" "XVisualInfo" "KeySym" "XWindowAttributes"
    "XOpenDisplay" "XNextEvent" "XSendEvent" "GLXContext" "GLXFBConfig" "GLXDrawable" "GLXWindow"
    "glX[A-Z][A-Za-z]*" "wgl[A-Z][A-Za-z]*"
    # POSIX
    "pthread_[a-z_]+" "pid_t" "ssize_t" "off_t" "mode_t" "sigset_t" "sem_t" "DIR[ \t]*\\*" "dirent"
    "fork" "execv[pe]?" "waitpid" "dlopen" "dlsym" "usleep" "getpid")

set(files "")
foreach(folder IN LISTS folders)
    foreach(pattern IN LISTS patterns)
        file(GLOB_RECURSE found "${SOURCE_DIR}/${folder}/${pattern}")
        list(APPEND files ${found})
    endforeach()
endforeach()
list(REMOVE_DUPLICATES files)
list(LENGTH files count)
# Far fewer files means the folders moved and the check reads nothing.
if(count LESS 100)
    message(FATAL_ERROR "Only ${count} sources found under ${SOURCE_DIR}: the folders checked are out of date.")
endif()

set(faults "")
foreach(path IN LISTS files)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${path}")
    # One list item a line: the list's own separators and brackets are masked first.
    file(READ "${path}" text)
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE "[" "<open>" text "${text}")
    string(REPLACE "]" "<close>" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
            set(header "${CMAKE_MATCH_1}")
            foreach(pattern IN LISTS forbidden_headers)
                if(header MATCHES "${pattern}")
                    string(APPEND faults "\n  ${name}:${number}: includes <${header}>")
                endif()
            endforeach()
            continue()
        endif()
        # Comments and string literals may name the systems; the code may not.
        string(REGEX REPLACE "//.*$" "" code "${line}")
        string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" code "${code}")
        string(REGEX REPLACE "platform::[A-Za-z_][A-Za-z0-9_]*" "" code "${code}")
        foreach(word IN LISTS forbidden_words)
            if(code MATCHES "(^|[^A-Za-z0-9_])(${word})($|[^A-Za-z0-9_])")
                string(APPEND faults "\n  ${name}:${number}: names ${CMAKE_MATCH_2}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(faults)
    message(FATAL_ERROR "Code above src/platform/ reaches a system directly:${faults}")
endif()
message(STATUS "${count} sources above src/platform/ keep to the portable platform headers")
