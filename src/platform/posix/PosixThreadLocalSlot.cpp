/*
 * Wraps one pthread key per slot object, so each thread sees its own value, null until it sets
 * one. With an exit callback, pthreads calls it at thread end for a value that is not null.
 */
#include <platform/ThreadLocalSlot.h>

#include <pthread.h>
#include <type_traits>

namespace tessera::platform {

static_assert(std::is_same_v<pthread_key_t, unsigned>, "the slot stores the key as unsigned");

ThreadLocalSlot::ThreadLocalSlot()
{
    pthread_key_t created;
    pthread_key_create(&created, nullptr);
    key = created;
}

ThreadLocalSlot::ThreadLocalSlot(void (*atThreadExit)(void* value)) : withExit(true)
{
    pthread_key_t created;
    pthread_key_create(&created, atThreadExit);
    key = created;
}

ThreadLocalSlot::~ThreadLocalSlot()
{
    pthread_key_delete(key);
}

void* ThreadLocalSlot::get() const
{
    return pthread_getspecific(key);
}

void ThreadLocalSlot::set(void* value)
{
    pthread_setspecific(key, value);
}

} // namespace tessera::platform
