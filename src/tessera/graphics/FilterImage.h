#pragma once

#include <tessera/graphics/Image.h>
#include <tessera/io/Filter.h>

namespace tessera::graphics {

// Base of the filters that turn one image into another.
class FilterImage : public io::Filter<Image> {
    TESSERA_CLASS(io::Filter<Image>, "FilterImage")
};

} // namespace tessera::graphics
