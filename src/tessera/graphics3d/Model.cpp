/*
 * Gives a model its own compacted copy of a parameter layout.
 */
#include <tessera/graphics3d/Model.h>

#include <tessera/graphics3d/ParameterBuffer.h>

namespace tessera::graphics3d {

void Model::setParameterFormat(const ParameterFormat& format)
{
    // append adds behind what is there, so the old layout has to go first.
    parameters.clear();
    parameters.append(format);
    parameters.compact();
}

// A null buffer gives a null matrix, which callers must expect.
const float* Model::positionOf(const ParameterBuffer* parameters)
{
    return parameters ? reinterpret_cast<const float*>(parameters->data()) : nullptr;
}

} // namespace tessera::graphics3d
