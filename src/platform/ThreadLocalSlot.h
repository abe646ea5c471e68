#pragma once

// One pointer-sized value per thread, null on every thread until that thread stores one.
namespace tessera::platform {

class ThreadLocalSlot {
public:
    ThreadLocalSlot();
    ~ThreadLocalSlot();
    ThreadLocalSlot(const ThreadLocalSlot&) = delete;
    ThreadLocalSlot& operator=(const ThreadLocalSlot&) = delete;

    void* get() const;
    void set(void* value);

private:
    unsigned key;
};

} // namespace tessera::platform
