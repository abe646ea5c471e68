#pragma once

#include <utility>

namespace tessera {

// Counted reference: holds one reference to its object for as long as it points to it.
template <typename T>
class Pointer {
public:
    // Null.
    Pointer() = default;
    // Retains the object (a fresh one: use adopt instead, or its count ends at 2).
    Pointer(T* object) : pointer(object)
    {
        if (pointer)
            pointer->retain();
    }
    // Retains the other pointer's object.
    Pointer(const Pointer& other) : Pointer(other.pointer) {}
    // Takes the other pointer's reference; the other becomes null.
    Pointer(Pointer&& other) noexcept : pointer(std::exchange(other.pointer, nullptr)) {}
    // Releases the object.
    ~Pointer()
    {
        if (pointer)
            pointer->release();
    }

    // Retains the new object, then releases the previous one.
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
    // Retains the other pointer's object, then releases the previous one.
    Pointer& operator=(const Pointer& other) { return *this = other.pointer; }
    // Takes the other pointer's reference and releases the previous one.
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

    // The object, or null.
    T* get() const { return pointer; }
    // The object's members.
    T* operator->() const { return pointer; }
    // The object.
    T& operator*() const { return *pointer; }
    // Whether there is an object.
    explicit operator bool() const { return pointer != nullptr; }
    // The object as a plain pointer, for calls that take one; not counted.
    operator T*() const { return pointer; }

private:
    T* pointer = nullptr;
};

} // namespace tessera
