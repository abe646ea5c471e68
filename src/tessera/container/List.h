#pragma once

#include <tessera/container/Allocator.h>

#include <cstdint>
#include <new>

namespace tessera {

// Doubly linked list whose items come from the list's own pool.
template <typename T>
class List : public Object {
    TESSERA_CLASS(Object, "List")

public:
    struct Item {
        T element;
        Item* next;
        Item* previous;
    };

    List() { first = sentinelItem(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    ~List() override { clear(); }

    T* append()
    {
        Item* item = allocator.allocate();
        new (&item->element) T();
        item->next = sentinelItem();
        item->previous = last();
        if (last())
            last()->next = item;
        else
            first = item;
        sentinel.item.previous = item;
        ++count;
        return &item->element;
    }

    // Returns every item to the pool; the elements' destructors do not run.
    void clear()
    {
        Item* item = first;
        while (item != sentinelItem()) {
            Item* next = item->next;
            allocator.free(item);
            item = next;
        }
        first = sentinelItem();
        sentinel.item.previous = nullptr;
        count = 0;
    }

    std::int32_t getCount() const { return count; }
    Item* getFirst() const { return first; }
    Item* getLast() const { return sentinel.item.previous; }
    const Item* getEnd() const { return &sentinel.item; }

    class Iterator {
    public:
        explicit Iterator(Item* at) : item(at) {}
        T& operator*() const { return item->element; }
        T* operator->() const { return &item->element; }
        Iterator& operator++()
        {
            item = item->next;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return item != other.item; }

    private:
        Item* item;
    };

    Iterator begin() const { return Iterator(first); }
    Iterator end() const { return Iterator(const_cast<Item*>(sentinelItem())); }

private:
    // The sentinel ends the forward chain; its previous field points to the last item (null when empty).
    // Its element is never constructed.
    struct Sentinel {
        union {
            Item item;
        };
        Sentinel()
        {
            item.next = nullptr;
            item.previous = nullptr;
        }
        ~Sentinel() {}
    };

    Item* sentinelItem() const { return const_cast<Item*>(&sentinel.item); }
    Item* last() const { return sentinel.item.previous; }

    Allocator<Item> allocator;
    Item* first;
    Sentinel sentinel;
    std::int32_t count = 0;
};

} // namespace tessera
