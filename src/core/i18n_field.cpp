/*
 * Chooses which translation of a text to show and converts such texts from and to JSON. The
 * optional and JSON overloads of pickI18n reduce their input to a plain list, and that version
 * walks the locale's chain, then the remaining entries. German is held back as the last resort
 * unless the locale itself is "de".
 */
#include "core/i18n_field.h"

#include "core/js_string.h"

#include <nlohmann/json.hpp>

#include <array>

namespace tarlex {

namespace {

std::vector<QString> chainFor(const QString& locale)
{
    const auto s = [](const char* code) { return QString::fromLatin1(code); };
    if (locale == QLatin1String("ar"))
        return { s("ar"), s("ckb"), s("kmr"), s("en") };
    if (locale == QLatin1String("ckb"))
        return { s("ckb"), s("kmr"), s("ar"), s("en") };
    if (locale == QLatin1String("kmr"))
        return { s("kmr"), s("ckb"), s("ar"), s("en") };
    if (locale == QLatin1String("en"))
        return { s("en"), s("ar"), s("ckb") };
    if (locale == QLatin1String("de"))
        return { s("de"), s("en"), s("ar"), s("ckb") };
    // An unlisted locale is not itself part of its chain; its own text can still be found by the
    // sweep over all entries in pickI18n.
    return { s("ar"), s("en") };
}

} // namespace

// The pointer refers into the given text, so it is valid only while that list lives unchanged.
const QString* localizedEntry(const LocalizedText& text, const QString& code)
{
    for (const auto& [key, value] : text) {
        if (key == code)
            return &value;
    }
    return nullptr;
}

QString pickI18n(const LocalizedText& field, const QString& locale)
{
    for (const QString& code : chainFor(locale)) {
        // A blank entry counts like a missing one, so the search goes on to the next code.
        if (const QString* text = localizedEntry(field, code)) {
            QString trimmed = jsTrim(*text);
            if (!trimmed.isEmpty())
                return trimmed;
        }
    }
    const QString de = QStringLiteral("de");
    for (const auto& [key, text] : field) {
        if (key == de)
            continue;
        QString trimmed = jsTrim(text);
        if (!trimmed.isEmpty())
            return trimmed;
    }
    if (const QString* text = localizedEntry(field, de))
        return jsTrim(*text);
    return {};
}

QString pickI18n(const std::optional<LocalizedText>& field, const QString& locale)
{
    return field ? pickI18n(*field, locale) : QString();
}

QString pickI18n(const nlohmann::ordered_json& field, const QString& locale)
{
    return pickI18n(localizedTextFromJson(field), locale);
}

LocalizedText localizedTextFromJson(const nlohmann::ordered_json& json)
{
    LocalizedText out;
    if (!json.is_object())
        return out;
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.value().is_string())
            out.emplace_back(
                QString::fromStdString(it.key()), QString::fromStdString(it.value().get_ref<const std::string&>()));
    }
    return out;
}

nlohmann::ordered_json localizedTextToJson(const LocalizedText& field)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // A repeated code keeps its first position and takes the later text.
    for (const auto& [key, text] : field)
        out[key.toStdString()] = text.toStdString();
    return out;
}

} // namespace tarlex
