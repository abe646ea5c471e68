#pragma once

// What each runtime adds to the shared fatal-failure report.
namespace tessera::platform::runtime {

// Blocks the calling thread for good: a second failing thread waits there for the first one's end.
// Async-signal-safe.
[[noreturn]] void waitForEver();

} // namespace tessera::platform::runtime
