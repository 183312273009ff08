#pragma once

// The one text form of a JSON value that both the update server and the program derive from
// the same data, so that a signature made over it on the server can be checked here: object
// keys sorted by UTF-16 code units, no spaces, integers only, strings escaped one way.

#include "core/errors.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace tarlex {

// A value that has no canonical form (a fraction, an integer beyond 2^53, a key that is not
// text). A format error, so that callers catching those see it too.
class CanonicalJsonException : public FormatException {
public:
    explicit CanonicalJsonException(QString message);
    // "CanonicalJsonException: " and the message.
    QString toString() const;
};

// Integers beyond this magnitude cannot be told apart by every JSON reader.
inline constexpr int64_t kMaxSafeJsonInteger = 9007199254740991;

QString canonicalJson(const nlohmann::ordered_json& value);
// The canonical text as UTF-8: the bytes a manifest signature covers.
QByteArray canonicalJsonBytes(const nlohmann::ordered_json& value);

} // namespace tarlex
