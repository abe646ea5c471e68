#pragma once

#include <tessera/object/Exception.h>

namespace tessera::io {

// Root of the failures of the file translators.
TESSERA_EXCEPTION(TranslatorException, Exception)

} // namespace tessera::io
