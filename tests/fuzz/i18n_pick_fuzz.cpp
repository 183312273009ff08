// Localized fields as stored (names of products, categories, units) and the text picked
// from them for a locale. Input: one byte choosing the locale, then the stored text.

#include "fuzz_target.h"

#include "core/i18n_field.h"
#include "data/db/converters.h"

#include <nlohmann/json.hpp>

#include <array>

using namespace tarlex;

TARLEX_FUZZ_TARGET(i18n_pick)
{
    static const std::array<QString, 9> locales { QStringLiteral("ar"), QStringLiteral("ckb"), QStringLiteral("kmr"),
        QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ar-IQ"), QStringLiteral("en_US"),
        QStringLiteral("fr"), QString() };
    fuzz::Input in(data, size);
    const QString& locale = locales[in.byte() % locales.size()];
    const QString stored = fuzz::text(in.rest());

    const I18nMap field = I18nConverter::fromSql(stored);
    (void)pickI18n(field, locale);
    (void)pickI18n(std::optional<LocalizedText>(field), locale);
    // Keys that differ only in invalid UTF-8 become one key when written; from then on the
    // stored form and the field agree.
    const I18nMap written = I18nConverter::fromSql(I18nConverter::toSql(field));
    if (I18nConverter::fromSql(I18nConverter::toSql(written)) != written)
        fuzz::fail("i18n_pick", QStringLiteral("the field does not survive its stored form"));
    if (pickI18n(localizedTextToJson(written), locale) != pickI18n(written, locale))
        fuzz::fail("i18n_pick", QStringLiteral("the JSON form picks another text"));

    if (const auto value = converters::decode(stored)) {
        (void)pickI18n(*value, locale);
        (void)localizedTextFromJson(*value);
        (void)i18nFromJson(*value);
    }
}
