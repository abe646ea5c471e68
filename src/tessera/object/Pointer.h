#pragma once

#include <utility>

namespace tessera {

// Counted reference: holds one reference to its object for as long as it points to it.
template <typename T>
class Pointer {
public:
    Pointer() = default;
    Pointer(T* object) : pointer(object)
    {
        if (pointer)
            pointer->retain();
    }
    Pointer(const Pointer& other) : Pointer(other.pointer) {}
    Pointer(Pointer&& other) noexcept : pointer(std::exchange(other.pointer, nullptr)) {}
    ~Pointer()
    {
        if (pointer)
            pointer->release();
    }

    Pointer& operator=(T* object)
    {
        if (object)
            object->retain();
        T* previous = pointer;
        pointer = object;
        if (previous)
            previous->release();
        return *this;
    }
    Pointer& operator=(const Pointer& other) { return *this = other.pointer; }
    Pointer& operator=(Pointer&& other) noexcept
    {
        if (this != &other) {
            T* previous = pointer;
            pointer = std::exchange(other.pointer, nullptr);
            if (previous)
                previous->release();
        }
        return *this;
    }

    // Takes over a reference the caller already owns (a freshly created object) without retaining.
    static Pointer adopt(T* object)
    {
        Pointer result;
        result.pointer = object;
        return result;
    }

    T* get() const { return pointer; }
    T* operator->() const { return pointer; }
    T& operator*() const { return *pointer; }
    explicit operator bool() const { return pointer != nullptr; }
    operator T*() const { return pointer; }

private:
    T* pointer = nullptr;
};

} // namespace tessera
