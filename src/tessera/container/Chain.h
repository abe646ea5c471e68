#pragma once

#include <tessera/container/Chainable.h>
#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <type_traits>

namespace tessera {

// Intrusive doubly linked list in insertion order. A chain of Objects holds one reference to each member
// while it is linked; a chain of plain records neither retains nor releases (its owner returns them to
// their pool). Adding and removing allocate nothing.
template <typename T>
class Chain : public Object {
    TESSERA_CLASS(Object, "Chain")

public:
    Chain() { clearSentinel(); }
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    ~Chain() override { clear(); }

    // Does not check whether the member is already in a chain; callers do.
    void add(T* member)
    {
        Chainable<T>* link = member;
        link->chain = this;
        link->next = &sentinel;
        link->previous = sentinel.previous;
        sentinel.previous->next = link;
        sentinel.previous = link;
        ++count;
        if constexpr (std::is_base_of_v<Object, T>)
            member->retain();
    }

    void remove(T* member)
    {
        Chainable<T>* link = member;
        if (link->chain != this)
            return;
        detach(link);
        --count;
        if constexpr (std::is_base_of_v<Object, T>)
            member->release();
    }

    void clear()
    {
        Chainable<T>* link = sentinel.next;
        while (link != &sentinel) {
            Chainable<T>* following = link->next;
            link->chain = nullptr;
            link->next = nullptr;
            link->previous = nullptr;
            if constexpr (std::is_base_of_v<Object, T>)
                static_cast<T*>(link)->release();
            link = following;
        }
        count = 0;
        clearSentinel();
    }

    std::uint32_t getCount() const { return count; }
    bool isEmpty() const { return count == 0; }
    T* getFirst() const { return member(sentinel.next); }
    T* getLast() const { return member(sentinel.previous); }
    T* getNext(T* current) const { return member(static_cast<Chainable<T>*>(current)->next); }
    T* getPrevious(T* current) const { return member(static_cast<Chainable<T>*>(current)->previous); }
    bool contains(const T* candidate) const { return static_cast<const Chainable<T>*>(candidate)->chain == this; }

    // Reads the next link before yielding a member, so the current member may be removed during a walk.
    class Iterator {
    public:
        Iterator(const Chain* chain, Chainable<T>* link) : owner(chain), current(link), following(link->next) {}
        T* operator*() const { return static_cast<T*>(current); }
        Iterator& operator++()
        {
            current = following;
            if (current != static_cast<const Chainable<T>*>(&owner->sentinel))
                following = current->next;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return current != other.current; }

    private:
        const Chain* owner;
        Chainable<T>* current;
        Chainable<T>* following;
    };

    Iterator begin() const { return Iterator(this, sentinel.next); }
    Iterator end() const { return Iterator(this, const_cast<Sentinel*>(&sentinel)); }

private:
    friend class Chainable<T>;

    T* member(Chainable<T>* link) const { return link == &sentinel ? nullptr : static_cast<T*>(link); }

    void clearSentinel()
    {
        sentinel.chain = this;
        sentinel.next = &sentinel;
        sentinel.previous = &sentinel;
    }

    static void detach(Chainable<T>* link)
    {
        link->previous->next = link->next;
        link->next->previous = link->previous;
        link->chain = nullptr;
        link->next = nullptr;
        link->previous = nullptr;
    }

    // The sentinel is never unlinked through its own destructor.
    struct Sentinel : Chainable<T> {
        ~Sentinel() { this->chain = nullptr; }
    };

    Sentinel sentinel;
    std::uint32_t count = 0;
};

template <typename T>
void Chainable<T>::unlink()
{
    if (!chain)
        return;
    Chain<T>* owner = chain;
    Chain<T>::detach(this);
    --owner->count;
}

} // namespace tessera
