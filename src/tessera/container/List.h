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
    // One item: the element and its links.
    struct Item {
        // The element, stored in the item.
        T element;
        // The next item, or the list's end.
        Item* next;
        // The previous item, or null before the first.
        Item* previous;
    };

    List() { first = sentinelItem(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    ~List() override { clear(); }

    // A new value-initialised element behind the last one.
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

    // Elements held.
    std::int32_t getCount() const { return count; }
    // The first item, or getEnd() when the list is empty.
    Item* getFirst() const { return first; }
    // The last item, or null when the list is empty.
    Item* getLast() const { return sentinel.item.previous; }
    // The end marker the last item's next points to.
    const Item* getEnd() const { return &sentinel.item; }

    // Walks the elements first to last.
    class Iterator {
    public:
        // At item at.
        explicit Iterator(Item* at) : item(at) {}
        // The current element.
        T& operator*() const { return item->element; }
        // The current element's members.
        T* operator->() const { return &item->element; }
        // On to the next item.
        Iterator& operator++()
        {
            item = item->next;
            return *this;
        }
        // Whether the two are at different items.
        bool operator!=(const Iterator& other) const { return item != other.item; }

    private:
        Item* item;
    };

    // At the first element.
    Iterator begin() const { return Iterator(first); }
    // Past the last element.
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
