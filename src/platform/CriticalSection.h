#pragma once

// A re-entrant lock: the owning thread may enter it again and leaves it as often as it entered.
namespace tessera::platform {

class CriticalSection {
public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void enter();
    bool tryEnter();
    void leave();

private:
    struct State;
    State* state;
};

} // namespace tessera::platform
