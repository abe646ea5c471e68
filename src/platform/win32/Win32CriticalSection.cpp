/*
 * A lock over the Win32 critical section, held behind a pointer that the object owns; the owning
 * thread may enter again, and each enter or successful tryEnter needs its own leave.
 */
#include "Win32Api.h"

namespace tessera::platform {

struct CriticalSection::State {
    CRITICAL_SECTION section;
};

CriticalSection::CriticalSection() : state(new State)
{
    ::InitializeCriticalSection(&state->section);
}

CriticalSection::~CriticalSection()
{
    ::DeleteCriticalSection(&state->section);
    delete state;
}

void CriticalSection::enter()
{
    ::EnterCriticalSection(&state->section);
}

bool CriticalSection::tryEnter()
{
    return ::TryEnterCriticalSection(&state->section) != 0;
}

void CriticalSection::leave()
{
    ::LeaveCriticalSection(&state->section);
}

} // namespace tessera::platform
