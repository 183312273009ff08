#pragma once

// The receipt print of a booked sale as the success view shows it.

namespace tarlex::pos {

// idle: no manual print ran and the automatic one reported nothing; printing: a manual print
// runs; done: a print finished and its outcome is kept.
enum class ReceiptState { idle, printing, done };

} // namespace tarlex::pos
