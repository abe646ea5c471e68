#pragma once

// One pointer-sized value per thread, null on every thread until that thread stores one.
namespace tessera::platform {

class ThreadLocalSlot {
public:
    ThreadLocalSlot();
    // A slot whose value, when not null, is handed to atThreadExit on its thread as that thread ends
    // (also a thread the platform did not start; not the thread that ends the process).
    explicit ThreadLocalSlot(void (*atThreadExit)(void* value));
    ~ThreadLocalSlot();
    ThreadLocalSlot(const ThreadLocalSlot&) = delete;
    ThreadLocalSlot& operator=(const ThreadLocalSlot&) = delete;

    void* get() const;
    void set(void* value);

private:
    unsigned key;
    bool withExit = false;
};

} // namespace tessera::platform
