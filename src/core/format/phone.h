#pragma once

#include <QString>

#include <optional>

namespace tarlex {

// The stored form of a typed phone number: E.164 ("+" and digits) where the input allows
// it, Iraqi numbers recognised in their local forms ("0770 555 8899" -> "+9647705558899");
// other local numbers stay bare digits. Nothing when no usable digits remain, or only
// the country code 964.
std::optional<QString> normalizePhone(const std::optional<QString>& phone);

// Display text of a stored phone: "+964 770 555 8899" for Iraqi mobiles, "+964 <rest>"
// for other Iraqi numbers, anything else unchanged.
QString formatPhone(const QString& stored);

// The international digits without "+" for a messaging link, when the stored form is
// international with more than 7 digits.
std::optional<QString> whatsappNumber(const std::optional<QString>& phone);

// The number of digits of the stored form (0 when there is none).
int phoneDigitCount(const QString& phone);

} // namespace tarlex
