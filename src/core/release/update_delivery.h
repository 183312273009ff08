#pragma once

namespace tarlex {

// How this device gets an offered version: installed by the program itself, from an app
// store, or from a download page.
enum class UpdateDelivery { inApp, store, download };

} // namespace tarlex
