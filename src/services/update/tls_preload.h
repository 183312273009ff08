#pragma once

// The first encrypted request of the process loads Qt's TLS backend (its plugin and the system's
// TLS library) on whichever thread makes it, 10 to 40 ms on this machine's kind of hardware. The
// update check makes its first request on the interface thread soon after start, while the
// first screen comes up: loaded on a worker at start instead, the backend is ready by then and
// the request is made in a few milliseconds.

namespace tarlex::services {

// Loads the TLS backend on a thread of the global pool; returns at once. Harmless when it is
// loaded already or when the build has none.
void preloadTlsBackend();

} // namespace tarlex::services
