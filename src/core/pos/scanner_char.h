#pragma once

// The character a keyboard-wedge scanner typed with one key event. A scanner sends the keys
// of a US keyboard; under an Arabic or Kurdish layout those keys arrive as that layout's
// letters and digits, which are turned back into the scanner's characters here.

#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex {

// `text` is the event's text, `key` its logical key (a Qt::Key value), `shift` whether
// Shift is held and `nativeScanCode` the platform's scan code of the physical key (0 when
// unknown; on Linux the X11/evdev key code). Returns:
// - a single printable ASCII character unchanged;
// - an Arabic-Indic or Extended Arabic-Indic digit as its ASCII digit;
// - another single printable character as the US-layout character of its physical key
//   when that is known, else the character itself;
// - for a digit key without text, that digit;
// - none for control characters, DEL and keys without text.
std::optional<QChar> scannerCharFor(const QString& text, int key, bool shift, uint32_t nativeScanCode = 0);

// The keys that never break a scanner's burst: Shift, Control, Alt, AltGr, Meta (and the
// Super and Hyper keys that stand for it), Caps Lock, Num Lock and the mode switch. The
// till's key handler and the keyboard-wedge listener both read this one set.
bool isScannerModifierKey(int key);

} // namespace tarlex
