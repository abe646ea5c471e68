// The grid kernels for the baseline instruction set: SSE2 on x86-64, plain floats elsewhere.
#include "BaselineVector.h"
#include "GridKernelBody.h"

namespace tessera::physics {

const GridKernels gridKernelsSse2 = makeKernels<BaselineVector>(BaselineVector::N == 4 ? "sse2" : "scalar");

} // namespace tessera::physics
