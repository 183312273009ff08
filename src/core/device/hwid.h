#pragma once

#include <QString>

namespace tarlex {

// The hardware id upper-cased (upperCaseLikeJs), reduced to its characters 0-9 and A-F
// and cut to 16 of them.
QString normalizeHwid(const QString& hwid);

// "TRX-0A1B-2C3D-4E5F-6071" from a hardware id whose normal form has exactly 16 digits;
// any other id is returned unchanged.
QString formatHwid(const QString& hwid);

} // namespace tarlex
