#pragma once

#include <cstdint>

namespace tessera {

template <typename T>
class Chain;

// The three link fields an object needs to be a member of a Chain<T>. A class can derive from several
// instantiations to sit in several chains at once; the member is reached from its link by the base-class
// conversion.
template <typename T>
class Chainable {
public:
    // Not in any chain.
    Chainable() = default;
    // A copy is not in the original's chain.
    Chainable(const Chainable&) {}
    // Assignment leaves both objects' chains as they were.
    Chainable& operator=(const Chainable&) { return *this; }
    // A member destroyed while still linked leaves its chain without a further release.
    ~Chainable() { unlink(); }

    // Leaves the chain without releasing: the neighbours are joined and the chain's count drops.
    void unlink();

    // The chain the object is in, or null.
    Chain<T>* getChain() const { return chain; }
    // Whether the object is in a chain.
    bool isLinked() const { return chain != nullptr; }

private:
    friend class Chain<T>;

    Chain<T>* chain = nullptr;
    Chainable* next = nullptr;
    Chainable* previous = nullptr;
};

} // namespace tessera

// unlink() needs the chain it leaves: every member's destructor calls it, so its definition comes with this
// header.
#include <tessera/container/Chain.h>
