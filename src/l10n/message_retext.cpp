/*
 * Reads a text shown in one language back into the catalogue message it came from, then writes
 * that message in another language. The preparation is done once per language pair, under a lock:
 * texts without values go into lookup sets, and templates are spelled out form by form into
 * patterns, ordered by how much literal text they hold. A request strips isolate marks, looks for
 * a fixed text, tries the patterns in turn and gives the captured values to the second language's
 * table to fill. If that yields nothing, the text is tried as a lone value and then split at
 * separators.
 */
#include "l10n/message_retext.h"

#include "l10n/message_table.h"
#include "l10n/plural_codes.h"
#include "l10n/value_retext.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace tarlex {

namespace AppLocalizationsTables {
extern const l10n_detail::MessageTable ar;
extern const l10n_detail::MessageTable ckb;
extern const l10n_detail::MessageTable de;
extern const l10n_detail::MessageTable en;
extern const l10n_detail::MessageTable kmr;
} // namespace AppLocalizationsTables

namespace retext_detail {

// One form of a message of the first language, as a pattern its texts are read by.
struct Reading {
    uint32_t id = 0;
    QRegularExpression pattern;
    std::vector<char16_t> groups; // the value code of each capture group
    std::vector<std::pair<char16_t, int64_t>> counts; // counts the chosen forms tell
    QSet<char16_t> counted; // codes counted by a plural
    QString anchor; // the longest literal piece: a text without it is not read further
    // Length of all literal pieces together, the key the readings are sorted by. For "{a} of {b}
    // items" it is 4 + 6 = 10, while the anchor is " items" alone.
    qsizetype literalSize = 0;
};

} // namespace retext_detail

namespace {

using l10n_detail::MessageArg;
using l10n_detail::MessageTable;
using l10n_detail::PluralCategory;
using retext_detail::Reading;

// These four must equal the codes the formatter in message_table.cpp reads. kEndCode has to stay
// the highest, because hasValues and spell take every unit above it as literal text.
constexpr char16_t kValueCode = 1;
constexpr char16_t kPluralCode = 2;
constexpr char16_t kFormCode = 3;
constexpr char16_t kEndCode = 4;
// Most values one message takes, and most spelled-out forms one message is read by.
constexpr int kMostValues = 8;
// Plurals that follow each other multiply: two with six forms give 36 spelled-out forms, three
// would give 216. The limit keeps the number of patterns per message bounded.
constexpr std::size_t kMostForms = 64;

// The comparison is exact, so "EN" or "en_US" finds no table. The result points at a static table
// and is never owned by the caller.
const MessageTable* tableOf(const QString& code)
{
    if (code == u"ar")
        return &AppLocalizationsTables::ar;
    if (code == u"ckb")
        return &AppLocalizationsTables::ckb;
    if (code == u"kmr")
        return &AppLocalizationsTables::kmr;
    if (code == u"en")
        return &AppLocalizationsTables::en;
    if (code == u"de")
        return &AppLocalizationsTables::de;
    return nullptr;
}

// A view into the table's own storage, without a copy. The id must be below table.count.
QStringView compiledOf(const MessageTable& table, uint32_t id)
{
    return QStringView(table.text + table.index[2 * id], qsizetype(table.index[2 * id + 1]));
}

bool hasValues(QStringView compiled)
{
    return std::any_of(compiled.begin(), compiled.end(), [](QChar c) { return c.unicode() <= kEndCode; });
}

// Isolate marks are the formatter's, never the message's own: they are read past.
QString withoutIsolates(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Relies on the four isolate marks being neighbours, U+2066 to U+2069, so one range test
    // covers them.
    for (QChar c : text)
        if (c.unicode() < l10n_detail::kLeftToRightIsolate || c.unicode() > l10n_detail::kPopIsolate)
            out.append(c);
    return out;
}

// One spelled-out form of a message: literal text and values, with the plural form taken for
// each counted value.
struct Piece {
    QString literal;
    char16_t letter = 0; // the value's code when the piece stands for a value
};
struct Flat {
    std::vector<Piece> pieces;
    std::vector<std::pair<char16_t, PluralCategory>> chosen;
};

// Neighbouring literals are merged into one piece. "You have " followed by the plural form "1
// item" becomes a single literal of 15 characters, which makes a longer and so more selective
// anchor.
void appendPiece(Flat& flat, const Piece& piece)
{
    if (piece.letter == 0 && !flat.pieces.empty() && flat.pieces.back().letter == 0)
        flat.pieces.back().literal += piece.literal;
    else
        flat.pieces.push_back(piece);
}

Flat joinedForms(const Flat& a, const Flat& b)
{
    Flat out = a;
    for (const Piece& piece : b.pieces)
        appendPiece(out, piece);
    out.chosen.insert(out.chosen.end(), b.chosen.begin(), b.chosen.end());
    return out;
}

// Spells out the forms from `pos` up to the \3 or \4 that closes the present form (or the
// end); `pos` is left on that code. Also collects every value code the text names.
std::vector<Flat> spell(QStringView t, qsizetype& pos, QSet<char16_t>& letters)
{
    // Starts with one empty form, not with none: literals and values are appended to the forms
    // present, and a plural multiplies them, so an empty list would stay empty.
    std::vector<Flat> out(1);
    while (pos < t.size()) {
        const char16_t c = t[pos].unicode();
        if (c == kFormCode || c == kEndCode)
            break;
        if (c == kValueCode && pos + 1 < t.size()) {
            letters.insert(t[pos + 1].unicode());
            for (Flat& flat : out)
                appendPiece(flat, { {}, t[pos + 1].unicode() });
            pos += 2;
        } else if (c == kPluralCode && pos + 1 < t.size()) {
            const char16_t letter = t[pos + 1].unicode();
            letters.insert(letter);
            pos += 2;
            std::vector<Flat> alternatives;
            while (pos + 1 < t.size() && t[pos].unicode() == kFormCode) {
                const PluralCategory category = l10n_detail::pluralCategoryOfCode(t[pos + 1].unicode());
                pos += 2;
                // The recursive call handles plurals nested in this form. It shares `pos` and
                // leaves it on the next \3, which the loop takes as another form, or on the \4
                // that ends this plural.
                for (Flat form : spell(t, pos, letters)) {
                    form.chosen.emplace_back(letter, category);
                    alternatives.push_back(std::move(form));
                }
                if (pos < t.size() && t[pos].unicode() == kEndCode) {
                    ++pos;
                    break;
                }
            }
            // Each form so far is combined with each form of the plural: two before and three
            // alternatives give six. Beyond kMostForms further combinations are dropped, and texts
            // in those forms are not recognised.
            std::vector<Flat> product;
            for (const Flat& before : out)
                for (const Flat& alternative : alternatives)
                    if (product.size() < kMostForms)
                        product.push_back(joinedForms(before, alternative));
            out = std::move(product);
        } else {
            const qsizetype start = pos;
            while (pos < t.size() && t[pos].unicode() > kEndCode)
                ++pos;
            for (Flat& flat : out)
                appendPiece(flat, { t.mid(start, pos - start).toString(), 0 });
        }
    }
    return out;
}

// Only zero, one and two name a single number. Few, many and other cover several, so for them the
// count has to be captured from the text itself.
std::optional<int64_t> countOf(PluralCategory category)
{
    switch (category) {
    case PluralCategory::zero:
        return 0;
    case PluralCategory::one:
        return 1;
    case PluralCategory::two:
        return 2;
    default:
        return std::nullopt;
    }
}

// Turns one spelled-out form into a pattern. Groups are recorded in the order in which they are
// written, so groups[g] belongs to capture g + 1.
std::optional<Reading> readingOf(uint32_t id, const Flat& flat)
{
    Reading reading;
    reading.id = id;
    bool anyLetter = false;
    QString pattern;
    for (const auto& [letter, category] : flat.chosen)
        reading.counted.insert(letter);
    for (const Piece& piece : flat.pieces) {
        if (piece.letter == 0) {
            // translate strips the isolate marks from the text before matching, so the literals
            // must lose them too or they would never match.
            const QString literal = withoutIsolates(piece.literal);
            pattern += QRegularExpression::escape(literal);
            reading.literalSize += literal.size();
            if (literal.size() > reading.anchor.size())
                reading.anchor = literal;
            anyLetter = anyLetter || std::any_of(literal.begin(), literal.end(), [](QChar c) { return c.isLetter(); });
            continue;
        }
        // A counted value takes ASCII digits, as the formatter writes them. Other values match as
        // little as possible, so that the literal after them gets its turn.
        pattern += reading.counted.contains(piece.letter) ? QStringLiteral("([0-9]+)") : QStringLiteral("(.+?)");
        reading.groups.push_back(piece.letter);
    }
    // A message of values and signs alone would read any text.
    if (!anyLetter)
        return std::nullopt;
    // Lets a form without a written number still tell its count: a "one" form reading "A single
    // item" supplies 1.
    for (const auto& [letter, category] : flat.chosen)
        if (const std::optional<int64_t> count = countOf(category))
            reading.counts.emplace_back(letter, *count);
    // The anchoring makes the pattern cover the whole text; without it a trailing lazy group would
    // stop after one character. The dot also matches line breaks, since a value may contain them.
    reading.pattern = QRegularExpression(QRegularExpression::anchoredPattern(pattern),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::UseUnicodePropertiesOption);
    return reading;
}

// format takes an initializer_list, whose length is fixed where it is written, hence one case per
// size. The list must hold 1 to 8 arguments, as the default case reads a[7]. Raising kMostValues
// needs further cases here.
QString formatWith(const MessageTable& table, uint32_t id, const std::vector<MessageArg>& a)
{
    switch (a.size()) {
    case 1:
        return table.format(id, { a[0] });
    case 2:
        return table.format(id, { a[0], a[1] });
    case 3:
        return table.format(id, { a[0], a[1], a[2] });
    case 4:
        return table.format(id, { a[0], a[1], a[2], a[3] });
    case 5:
        return table.format(id, { a[0], a[1], a[2], a[3], a[4] });
    case 6:
        return table.format(id, { a[0], a[1], a[2], a[3], a[4], a[5] });
    case 7:
        return table.format(id, { a[0], a[1], a[2], a[3], a[4], a[5], a[6] });
    default:
        return table.format(id, { a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7] });
    }
}

} // namespace

// Filled by between and then only read, so const calls on a finished object need no lock of their
// own. The two tables are static and not owned.
struct MessageRetext::Data {
    QString fromCode;
    QString toCode;
    const MessageTable* from = nullptr;
    const MessageTable* to = nullptr;
    // When several ids share one text, the last one inserted wins.
    QHash<QString, uint32_t> fixedFrom;
    QSet<QString> fixedTo;
    // Sorted by falling literalSize; the stable sort keeps equal ones in the order of their ids
    // and, within a message, of its forms.
    std::vector<retext_detail::Reading> readings;
    // What each message of the second language needs: every value code it names, and those
    // it counts.
    std::vector<QSet<char16_t>> lettersTo;
    // Indexed by id like lettersTo, with empty sets for messages without values. Kept apart from
    // Reading::counted because a value may be counted in one language and merely inserted in the
    // other.
    std::vector<QSet<char16_t>> countedTo;
};

MessageRetext::MessageRetext(std::unique_ptr<Data> data)
    : m_data(std::move(data))
{
}

// Defined here, where Data is complete, because the unique_ptr needs the full type to delete it.
MessageRetext::~MessageRetext() = default;

const MessageRetext* MessageRetext::between(const QString& from, const QString& to)
{
    static std::mutex guard;
    static std::map<std::pair<QString, QString>, std::unique_ptr<MessageRetext>> made;
    // Held during the building as well, so two threads asking for the same new pair cannot both
    // build it. Entries are never erased, which keeps returned pointers valid.
    const std::lock_guard lock(guard);
    auto& slot = made[{ from, to }];
    if (slot)
        return slot.get();
    const MessageTable* fromTable = tableOf(from);
    const MessageTable* toTable = tableOf(to);
    // An id stands for the same message in both tables, so tables of different length cannot be
    // paired. The slot then stays empty and a later call ends here again.
    if (!fromTable || !toTable || fromTable->count != toTable->count)
        return nullptr;
    auto data = std::make_unique<Data>();
    data->fromCode = from;
    data->toCode = to;
    data->from = fromTable;
    data->to = toTable;
    data->lettersTo.resize(toTable->count);
    data->countedTo.resize(toTable->count);
    for (uint32_t id = 0; id < toTable->count; ++id) {
        const QStringView compiled = compiledOf(*toTable, id);
        if (!hasValues(compiled)) {
            data->fixedTo.insert(compiled.toString());
            continue;
        }
        qsizetype pos = 0;
        for (const Flat& flat : spell(compiled, pos, data->lettersTo[id]))
            for (const auto& [letter, category] : flat.chosen)
                data->countedTo[id].insert(letter);
    }
    for (uint32_t id = 0; id < fromTable->count; ++id) {
        const QStringView compiled = compiledOf(*fromTable, id);
        if (!hasValues(compiled)) {
            data->fixedFrom.insert(compiled.toString(), id);
            continue;
        }
        qsizetype pos = 0;
        QSet<char16_t> letters;
        for (const Flat& flat : spell(compiled, pos, letters))
            if (std::optional<retext_detail::Reading> reading = readingOf(id, flat))
                data->readings.push_back(std::move(*reading));
    }
    // The most particular form first: "1 item" before "{count} items" before "{name}".
    std::stable_sort(data->readings.begin(), data->readings.end(),
        [](const retext_detail::Reading& a, const retext_detail::Reading& b) { return a.literalSize > b.literalSize; });
    // The constructor is private, which make_unique cannot reach, hence the plain new.
    slot.reset(new MessageRetext(std::move(data)));
    return slot.get();
}

// Expects a text already free of isolate marks. An empty result can mean "not recognised" or
// "reads the same", and translate goes on to its next step in both cases.
std::optional<QString> MessageRetext::translateWhole(const QString& text) const
{
    const Data& d = *m_data;
    if (const auto fixed = d.fixedFrom.constFind(text); fixed != d.fixedFrom.constEnd()) {
        const QString said = d.to->fixed(*fixed);
        return said == text ? std::nullopt : std::optional<QString>(said);
    }
    // A text the second language says already stays.
    if (d.fixedTo.contains(text))
        return std::nullopt;
    // The first reading that matches and can be filled decides; every `continue` below passes the
    // text on to a less particular one.
    for (const retext_detail::Reading& reading : d.readings) {
        if (!text.contains(reading.anchor))
            continue;
        const QRegularExpressionMatch match = reading.pattern.match(text);
        if (!match.hasMatch())
            continue;
        std::map<char16_t, QString> values;
        for (std::size_t g = 0; g < reading.groups.size(); ++g)
            values.try_emplace(reading.groups[g], match.captured(int(g) + 1));
        // try_emplace does not replace a captured number; the count told by the form only fills a
        // gap.
        for (const auto& [letter, count] : reading.counts)
            values.try_emplace(letter, QString::number(count));
        const QSet<char16_t>& needed = d.lettersTo[reading.id];
        // Starting at '@', the code of value 0, makes the size below at least 1. If the highest
        // code is 'B', the size is 3.
        char16_t last = u'@';
        bool complete = true;
        for (char16_t letter : needed) {
            complete = complete && values.count(letter) > 0;
            last = std::max(last, letter);
        }
        for (const auto& [letter, value] : values)
            last = std::max(last, letter);
        const int size = int(last - u'@') + 1;
        // A form can match and still lack a value the second language needs, such as a count that
        // the first language's "few" form does not write out.
        if (!complete || size > kMostValues)
            continue;
        // Texts stay alive while the arguments point at them.
        std::vector<QString> texts(static_cast<std::size_t>(size));
        // MessageArg keeps the address of a text, so `texts` gets its full size at once and must
        // not grow while `args` is in use.
        std::vector<MessageArg> args;
        args.reserve(std::size_t(size));
        bool readable = true;
        for (int i = 0; i < size; ++i) {
            const char16_t letter = char16_t(u'@' + i);
            const auto value = values.find(letter);
            texts[std::size_t(i)] = value == values.end() ? QString() : value->second;
            // A count is written in ASCII digits; the catalogue's integers are, too.
            bool number = false;
            const qlonglong count = texts[std::size_t(i)].toLongLong(&number);
            // A value counted in either language must be a number: the formatter chooses the
            // plural form by number(), which is 0 for a text argument.
            if (reading.counted.contains(letter) || d.countedTo[reading.id].contains(letter)) {
                readable = readable && number;
                args.emplace_back(int64_t(count));
            } else if (number && texts[std::size_t(i)] == QString::number(count)) {
                // Reached only if the digits print back unchanged. "007" reads as 7 and prints as
                // "7", so it stays a text and keeps its zeros.
                args.emplace_back(int64_t(count));
            } else {
                // An amount or a date among the values is written in the new language's forms.
                QString& value = texts[std::size_t(i)];
                if (const std::optional<QString> rewritten = rewriteValue(value, d.fromCode, d.toCode))
                    value = *rewritten;
                args.emplace_back(value);
            }
        }
        if (!readable)
            continue;
        // Compared without isolate marks because `text` has none, but returned with them, so the
        // values keep their direction on screen.
        const QString said = withoutIsolates(formatWith(*d.to, reading.id, args));
        return said == text ? std::nullopt : std::optional<QString>(formatWith(*d.to, reading.id, args));
    }
    return std::nullopt;
}

std::optional<QString> MessageRetext::translate(const QString& text) const
{
    const QString plain = withoutIsolates(text);
    if (plain.trimmed().isEmpty())
        return std::nullopt;
    if (std::optional<QString> whole = translateWhole(plain))
        return whole;
    // A value shown alone (an amount, a date) is written in the new language's forms.
    if (std::optional<QString> value = rewriteValue(plain, m_data->fromCode, m_data->toCode))
        return value;
    // Lines, " · " parts and " – " spans joined by the screen are messages one by one.
    for (const QString& separator : { QStringLiteral("\n"), QStringLiteral(" · "), QStringLiteral(" – ") }) {
        // Separators are tried from the outermost inwards, and the first one that lets some part
        // change decides the result.
        if (!plain.contains(separator))
            continue;
        QStringList parts = plain.split(separator);
        bool changed = false;
        for (QString& part : parts) {
            // The recursion ends because each part is shorter than the text it was split from. A
            // part without a translation keeps its own wording.
            if (std::optional<QString> said = translate(part)) {
                part = *said;
                changed = true;
            }
        }
        if (changed)
            return parts.join(separator);
    }
    return std::nullopt;
}

} // namespace tarlex
