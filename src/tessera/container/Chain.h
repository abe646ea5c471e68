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

    // Unlinks a member of this chain and releases it (which may destroy it); others are left alone.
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

    // Unlinks and releases every member, first to last.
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

    // Members linked.
    std::uint32_t getCount() const { return count; }
    // Whether no member is linked.
    bool isEmpty() const { return count == 0; }
    // The first member, or null.
    T* getFirst() const { return member(sentinel.next); }
    // The last member, or null.
    T* getLast() const { return member(sentinel.previous); }
    // The member after current, or null after the last.
    T* getNext(T* current) const { return member(static_cast<Chainable<T>*>(current)->next); }
    // The member before current, or null before the first.
    T* getPrevious(T* current) const { return member(static_cast<Chainable<T>*>(current)->previous); }
    // Whether candidate is a member of this chain.
    bool contains(const T* candidate) const { return static_cast<const Chainable<T>*>(candidate)->chain == this; }

    // Reads the next link before yielding a member, so the current member may be removed during a walk.
    class Iterator {
    public:
        // At link of chain.
        Iterator(const Chain* chain, Chainable<T>* link) : owner(chain), current(link), following(link->next) {}
        // The current member.
        T* operator*() const { return static_cast<T*>(current); }
        // On to the member that followed the current one when it was reached.
        Iterator& operator++()
        {
            current = following;
            if (current != static_cast<const Chainable<T>*>(&owner->sentinel))
                following = current->next;
            return *this;
        }
        // Whether the two are at different links.
        bool operator!=(const Iterator& other) const { return current != other.current; }

    private:
        const Chain* owner;
        Chainable<T>* current;
        Chainable<T>* following;
    };

    // At the first member.
    Iterator begin() const { return Iterator(this, sentinel.next); }
    // Past the last member.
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
