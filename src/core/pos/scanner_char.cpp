/*
 * Turns one key press into the character a scanner with a US layout meant. ASCII is taken as it
 * came and Arabic digits become 0–9; the table of key codes is consulted only for other printable
 * characters.
 */
#include "core/pos/scanner_char.h"

#include <QtCore/qnamespace.h>

#include <array>

namespace tarlex {

namespace {

struct UsKey {
    uint32_t code; // X11 key code (evdev code + 8)
    char plain;
    char shifted;
};

// The printable keys of a US keyboard by their X11 key codes.
constexpr std::array<UsKey, 47> kUsKeys { {
    { 10, '1', '!' },
    { 11, '2', '@' },
    { 12, '3', '#' },
    { 13, '4', '$' },
    { 14, '5', '%' },
    { 15, '6', '^' },
    { 16, '7', '&' },
    { 17, '8', '*' },
    { 18, '9', '(' },
    { 19, '0', ')' },
    { 20, '-', '_' },
    { 21, '=', '+' },
    { 24, 'q', 'Q' },
    { 25, 'w', 'W' },
    { 26, 'e', 'E' },
    { 27, 'r', 'R' },
    { 28, 't', 'T' },
    { 29, 'y', 'Y' },
    { 30, 'u', 'U' },
    { 31, 'i', 'I' },
    { 32, 'o', 'O' },
    { 33, 'p', 'P' },
    { 34, '[', '{' },
    { 35, ']', '}' },
    { 38, 'a', 'A' },
    { 39, 's', 'S' },
    { 40, 'd', 'D' },
    { 41, 'f', 'F' },
    { 42, 'g', 'G' },
    { 43, 'h', 'H' },
    { 44, 'j', 'J' },
    { 45, 'k', 'K' },
    { 46, 'l', 'L' },
    { 47, ';', ':' },
    { 48, '\'', '"' },
    { 49, '`', '~' },
    { 51, '\\', '|' },
    { 52, 'z', 'Z' },
    { 53, 'x', 'X' },
    { 54, 'c', 'C' },
    { 55, 'v', 'V' },
    { 56, 'b', 'B' },
    { 57, 'n', 'N' },
    { 58, 'm', 'M' },
    { 59, ',', '<' },
    { 60, '.', '>' },
    { 61, '/', '?' },
} };

std::optional<QChar> usCharOf(uint32_t nativeScanCode, bool shift)
{
    for (const UsKey& k : kUsKeys) {
        if (k.code == nativeScanCode)
            return QLatin1Char(shift ? k.shifted : k.plain);
    }
    // With no table entry, scannerCharFor keeps the character that was typed.
    return std::nullopt;
}

bool isScannerControlChar(char32_t u)
{
    // Also covers Enter and Tab, which therefore never become part of a code.
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

} // namespace

std::optional<QChar> scannerCharFor(const QString& text, int key, bool shift, uint32_t nativeScanCode)
{
    if (text.isEmpty()) {
        // Qt numbers the digit keys consecutively, so Key_7 − Key_0 = 7 gives '7'.
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return QChar(u'0' + (key - Qt::Key_0));
        return std::nullopt;
    }
    if (text.size() != 1)
        return std::nullopt;
    const char16_t u = text.at(0).unicode();
    if (isScannerControlChar(u) || text.at(0).isSurrogate())
        return std::nullopt;
    if (u < 0x80)
        return text.at(0);
    // U+0665 − U+0660 = 5 gives '5'. This must come before the table, which would turn the same
    // key with Shift into '%'.
    if (u >= 0x0660 && u <= 0x0669)
        return QChar(u'0' + (u - 0x0660));
    if (u >= 0x06F0 && u <= 0x06F9)
        return QChar(u'0' + (u - 0x06F0));
    if (!text.at(0).isPrint())
        return std::nullopt;
    // The key's position wins over the typed character: on a Russian layout key code 24 types "й",
    // and the result is 'q'.
    if (const std::optional<QChar> us = usCharOf(nativeScanCode, shift))
        return us;
    return text.at(0);
}

bool isScannerModifierKey(int key)
{
    // Qt has separate left and right values for Super and Hyper, so both sides are listed.
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

} // namespace tarlex
