#pragma once

#include <tessera/container/Chain.h>
#include <tessera/object/Object.h>
#include <tessera/types/String.h>

namespace tessera::io {

// Turns one object into a new one. Filters can be kept in a Chain; one destroyed while linked leaves its
// chain.
template <typename T>
class Filter : public Object, public Chainable<Filter<T>> {
    TESSERA_CLASS(Object, "Filter")

public:
    // A new object owned by the caller (count 1), or null when this filter cannot handle the source. The
    // source is neither changed nor released.
    virtual T* apply(T* source) = 0;
};

} // namespace tessera::io
