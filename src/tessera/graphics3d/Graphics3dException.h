#pragma once

#include <tessera/object/Exception.h>

namespace tessera::graphics3d {

// Failures of render resource creation. Each carries its bare class name as the default message; the
// shader compiler and linker exceptions carry the compiler's log instead.
TESSERA_EXCEPTION(Graphics3dException, ::tessera::Exception)
TESSERA_EXCEPTION(TextureException, Graphics3dException)
TESSERA_EXCEPTION(TypeException, Graphics3dException)
TESSERA_EXCEPTION(UnsupportedFeatureException, Graphics3dException)
TESSERA_EXCEPTION(InvalidOperationException, Graphics3dException)
TESSERA_EXCEPTION(ShaderCompilerException, Graphics3dException)
TESSERA_EXCEPTION(ShaderLinkerException, Graphics3dException)

} // namespace tessera::graphics3d
