#include "Win32Api.h"

namespace tessera::platform {

static_assert(sizeof(unsigned) == sizeof(::DWORD), "the slot stores the TLS index as unsigned");

ThreadLocalSlot::ThreadLocalSlot() : key(static_cast<unsigned>(::TlsAlloc()))
{
}

ThreadLocalSlot::~ThreadLocalSlot()
{
    if (key != TLS_OUT_OF_INDEXES)
        ::TlsFree(key);
}

// NOTE: TlsGetValue clears the last error; a slot read between a failure and its report must not.
void* ThreadLocalSlot::get() const
{
    if (key == TLS_OUT_OF_INDEXES)
        return nullptr;
    ::DWORD saved = ::GetLastError();
    void* value = ::TlsGetValue(key);
    ::SetLastError(saved);
    return value;
}

void ThreadLocalSlot::set(void* value)
{
    if (key != TLS_OUT_OF_INDEXES)
        ::TlsSetValue(key, value);
}

} // namespace tessera::platform
