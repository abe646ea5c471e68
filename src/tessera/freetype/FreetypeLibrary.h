#pragma once

#include <tessera/system/Mutex.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace tessera::freetype {

// The process's one FreeType library handle and the mutex held around every use of FreeType, from opening
// a face to FT_Done_Face, so that factories and font builds on several threads take turns. Built on first
// use and released at exit.
class FreetypeLibrary {
public:
    FreetypeLibrary(const FreetypeLibrary&) = delete;
    FreetypeLibrary& operator=(const FreetypeLibrary&) = delete;

    // The process's library, initialised on first use.
    static FreetypeLibrary& instance();

    // The FreeType library handle.
    FT_Library getHandle() const { return handle; }
    // The lock every FreeType call is made under.
    system::Mutex& getMutex() { return mutex; }

    // Holds the FreeType mutex for its scope.
    class Lock {
    public:
        Lock() : mutex(instance().getMutex()) { mutex.lock(); }
        ~Lock() { mutex.unlock(); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        system::Mutex& mutex;
    };

private:
    FreetypeLibrary();
    ~FreetypeLibrary();

    system::Mutex mutex;
    FT_Library handle = nullptr;
};

} // namespace tessera::freetype
