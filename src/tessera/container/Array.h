#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace tessera {

// Growable array of values in one block. Elements move between blocks as bytes (no copy constructor or
// destructor runs for a moved element), so element types must survive a byte copy: numbers, vectors,
// Strings, Pointers and records without pointers into themselves do.
template <typename T>
class Array : public Object {
    TESSERA_CLASS(Object, "Array")

public:
    Array() = default;
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    ~Array() override { clear(); }

    // Grows or shrinks to n elements; new elements are default-constructed (plain numbers stay unset).
    void setSize(std::uint32_t n)
    {
        if (n == 0) {
            clear();
            return;
        }
        if (!elements) {
            elements = allocateBlock(n);
            capacity = n;
            construct(0, n);
        } else if (n > capacity) {
            std::uint32_t step = count < 4 ? 4 : (count > 1024 ? 1024 : count);
            std::uint32_t newCapacity = capacity + step > n ? capacity + step : n;
            elements = growBlock(elements, count, newCapacity);
            capacity = newCapacity;
            construct(count, n);
        } else if (n > count) {
            construct(count, n);
        } else {
            destroy(n, count);
        }
        count = n;
    }

    // Removes every element and frees the storage.
    void clear()
    {
        destroy(0, count);
        freeBlock(elements);
        elements = nullptr;
        count = 0;
        capacity = 0;
    }

    // Appends a copy: setSize(count + 1), then fills the last element.
    T& pushBack(const T& value)
    {
        setSize(count + 1);
        elements[count - 1] = value;
        return elements[count - 1];
    }

    // Element index; not checked.
    T& operator[](std::uint32_t index) { return elements[index]; }
    // Element index; not checked.
    const T& operator[](std::uint32_t index) const { return elements[index]; }
    // The elements, contiguous.
    T* getElements() { return elements; }
    // The elements, contiguous.
    const T* getElements() const { return elements; }
    // Elements held.
    std::uint32_t getCount() const { return count; }
    // Elements the storage holds before it grows.
    std::uint32_t getCapacity() const { return capacity; }

    // The first element, for range-for.
    T* begin() { return elements; }
    // Past the last element.
    T* end() { return elements + count; }
    // The first element, for range-for.
    const T* begin() const { return elements; }
    // Past the last element.
    const T* end() const { return elements + count; }

private:
    // Elements move as bytes, so a block that malloc can align grows with realloc, which may extend it in
    // place or remap its pages instead of copying.
    static constexpr bool mallocAligned = alignof(T) <= alignof(std::max_align_t);

    static T* allocateBlock(std::uint32_t n)
    {
        std::size_t bytes = std::size_t(n) * sizeof(T);
        if constexpr (mallocAligned) {
            void* block = std::malloc(bytes);
            if (!block)
                throw std::bad_alloc();
            return static_cast<T*>(block);
        } else {
            return static_cast<T*>(::operator new(bytes, std::align_val_t(alignof(T))));
        }
    }
    static T* growBlock(T* block, std::uint32_t used, std::uint32_t n)
    {
        if constexpr (mallocAligned) {
            void* grown = std::realloc(static_cast<void*>(block), std::size_t(n) * sizeof(T));
            if (!grown)
                throw std::bad_alloc();
            return static_cast<T*>(grown);
        } else {
            T* grown = allocateBlock(n);
            std::memcpy(static_cast<void*>(grown), static_cast<const void*>(block), std::size_t(used) * sizeof(T));
            freeBlock(block);
            return grown;
        }
    }
    static void freeBlock(T* block)
    {
        if (!block)
            return;
        if constexpr (mallocAligned)
            std::free(static_cast<void*>(block));
        else
            ::operator delete(block, std::align_val_t(alignof(T)));
    }
    // Default initialisation: plain numbers keep what the block gave them, classes run their constructor.
    void construct(std::uint32_t from, std::uint32_t to)
    {
        for (std::uint32_t i = from; i < to; ++i)
            new (elements + i) T;
    }
    void destroy(std::uint32_t from, std::uint32_t to)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (std::uint32_t i = from; i < to; ++i)
                elements[i].~T();
    }

    std::uint32_t count = 0;
    std::uint32_t capacity = 0;
    T* elements = nullptr;
};

} // namespace tessera
