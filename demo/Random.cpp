/*
 * Steps a wrapping 32-bit state; from state 0 the first deviate is 2531011 / 2147483647, about
 * 0.00118.
 */
#include "Random.h"

namespace tessera::demo {

double Random::uniform()
{
    state = state * MULTIPLIER + INCREMENT;
    return double(state & 0x7FFFFFFFu) / 2147483647.0;
}

} // namespace tessera::demo
