/*
 * Implements a lock that its owning thread may enter again, using a recursive pthread mutex in a
 * heap-allocated State; each enter or successful tryEnter needs its own leave before another
 * thread can get in.
 */
#include <platform/CriticalSection.h>

#include <pthread.h>

namespace tessera::platform {

struct CriticalSection::State {
    pthread_mutex_t mutex;
};

CriticalSection::CriticalSection() : state(new State)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&state->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

CriticalSection::~CriticalSection()
{
    pthread_mutex_destroy(&state->mutex);
    delete state;
}

void CriticalSection::enter()
{
    pthread_mutex_lock(&state->mutex);
}

bool CriticalSection::tryEnter()
{
    return pthread_mutex_trylock(&state->mutex) == 0;
}

void CriticalSection::leave()
{
    pthread_mutex_unlock(&state->mutex);
}

} // namespace tessera::platform
