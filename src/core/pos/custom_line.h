#pragma once

#include "core/i18n_field.h"

#include <QString>

namespace tarlex {

inline constexpr int kCustomNameMaxLength = 60;

// The name a cashier typed for a custom amount line: whitespace collapsed, at most 60
// characters (a surrogate pair is one, never split), trimmed again. Possibly empty.
QString cleanCustomName(const QString& typed);

// {locale: cleaned name} when the cleaned name is not empty, else a copy of the defaults.
LocalizedText customLineNames(const QString& typed, const QString& localeCode, const LocalizedText& defaultNames);

// A typed amount with "," between groups of three integer digits: "9876.50" -> "9,876.50",
// ".5" -> "0.5", "" -> "0".
QString groupAmountText(const QString& text);

} // namespace tarlex
