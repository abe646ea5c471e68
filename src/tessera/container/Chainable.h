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
    Chainable() = default;
    Chainable(const Chainable&) {}
    Chainable& operator=(const Chainable&) { return *this; }
    // A member destroyed while still linked leaves its chain without a further release.
    ~Chainable() { unlink(); }

    void unlink();

    Chain<T>* getChain() const { return chain; }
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
