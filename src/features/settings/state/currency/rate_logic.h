#pragma once

// The rules of exchange rates as the currency settings enter and show them: the strict
// reader of a typed rate (millionths), the rate keypad's text, the rate as text, the jump
// that asks for a second look, and the age of a rate. None of them throws.
//
// The onboarding's lenient reader (tarlex::parseRateMicros) accepts thousands separators;
// this one, in its own namespace, does not.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex::store_settings {

enum class RateFreshness { fresh, stale, old };

// One to nine digits, optionally "." and up to six decimals ("," counts as "."), local digits
// allowed; none for anything else and for zero.
std::optional<int64_t> parseRateMicros(const QString& text);
// The keypad text that reads back to the same rate: "1310", "1.5", "0.000001".
QString rateToInput(int64_t micros);
// Grouped, at most four decimals: "1,310" in English, "1.310" in German.
QString formatRate(int64_t micros, const QString& localeTag);
// The keypad text after one more key ("0".."9" or "."), or none when the key is refused.
std::optional<QString> appendRateKey(const QString& text, const QString& key);
// More than 20 % away from a positive previous rate.
bool isRateJump(const std::optional<int64_t>& previous, int64_t next);
// Whole days since the rate took effect, never negative.
int64_t rateAgeDays(const QDateTime& effectiveFrom, const QDateTime& now);
RateFreshness rateFreshness(const QDateTime& effectiveFrom, const QDateTime& now);

} // namespace tarlex::store_settings
