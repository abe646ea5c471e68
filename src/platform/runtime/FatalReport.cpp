/*
 * Passes a fatal failure to the installed handler, if there is one, and then ends the process.
 */
#include "FatalReport.h"

#include <platform/Fatal.h>

#include <atomic>

namespace tessera::platform {

namespace {

std::atomic<FatalHandler> installed{nullptr};
static_assert(std::atomic<FatalHandler>::is_always_lock_free, "the handler is read inside signal handlers");

} // namespace

void setFatalHandler(FatalHandler handler)
{
    installed.store(handler);
}

void reportFatal(Fatal what, const char* detail)
{
    static std::atomic<bool> ending{false};
    // Only the first caller gets past the exchange, so the handler runs at most once.
    if (ending.exchange(true))
        runtime::waitForEver();
    if (FatalHandler handler = installed.load())
        handler(what, detail ? detail : "");
    endProcessNow(FATAL_EXIT_CODE);
}

} // namespace tessera::platform
