#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <platform/CriticalSection.h>

namespace tessera::system {

// A re-entrant lock: the owning thread may lock it again and unlocks it as often as it locked it.
class Mutex : public Object {
    TESSERA_CLASS(Object, "Mutex")

public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Waits for the mutex and takes it; true. The thread that holds it may take it again.
    bool lock()
    {
        section.enter();
        return true;
    }
    // Gives the mutex back once; true.
    bool unlock()
    {
        section.leave();
        return true;
    }

    // Holds the mutex for its scope.
    class Lock {
    public:
        // Takes the mutex; the destructor gives it back.
        explicit Lock(Mutex& mutex) : mutex(mutex) { mutex.lock(); }
        ~Lock() { mutex.unlock(); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        Mutex& mutex;
    };

private:
    platform::CriticalSection section;
};

} // namespace tessera::system
