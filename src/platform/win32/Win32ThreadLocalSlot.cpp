#include "Win32Api.h"

namespace tessera::platform {

static_assert(sizeof(unsigned) == sizeof(::DWORD), "the slot stores the TLS index as unsigned");

ThreadLocalSlot::ThreadLocalSlot() : key(static_cast<unsigned>(::TlsAlloc()))
{
}

// A fiber-local slot, whose callback the system calls as each thread ends. NOTE: one calling convention
// on x86-64, so the plain function is the system's callback.
ThreadLocalSlot::ThreadLocalSlot(void (*atThreadExit)(void* value))
    : key(static_cast<unsigned>(::FlsAlloc(reinterpret_cast<PFLS_CALLBACK_FUNCTION>(atThreadExit)))), withExit(true)
{
    static_assert(FLS_OUT_OF_INDEXES == TLS_OUT_OF_INDEXES);
}

ThreadLocalSlot::~ThreadLocalSlot()
{
    if (key == TLS_OUT_OF_INDEXES)
        return;
    if (withExit)
        ::FlsFree(key);
    else
        ::TlsFree(key);
}

// NOTE: TlsGetValue clears the last error; a slot read between a failure and its report must not.
void* ThreadLocalSlot::get() const
{
    if (key == TLS_OUT_OF_INDEXES)
        return nullptr;
    ::DWORD saved = ::GetLastError();
    void* value = withExit ? ::FlsGetValue(key) : ::TlsGetValue(key);
    ::SetLastError(saved);
    return value;
}

void ThreadLocalSlot::set(void* value)
{
    if (key == TLS_OUT_OF_INDEXES)
        return;
    if (withExit)
        ::FlsSetValue(key, value);
    else
        ::TlsSetValue(key, value);
}

} // namespace tessera::platform
