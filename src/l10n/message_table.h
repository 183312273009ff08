#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <initializer_list>

namespace tarlex::l10n_detail {

// Which plural categories a language tells apart beyond the explicit zero, one and two forms.
enum class PluralRules : std::uint8_t {
    arabic, // zero, one, two, few (n % 100 in 3..10), many (11..99), other
    oneOther, // one for 1, other otherwise (English, German)
    none, // every count is other (Central and Northern Kurdish have no rules of their own)
};

enum class PluralCategory : std::uint8_t { zero, one, two, few, many, other };

// The language's own plural category of a count (absolute value, as the plural rules read it).
PluralCategory pluralCategory(PluralRules rules, int64_t count);

// Which form a plural message takes for a count: explicit zero, one and two first, then the
// language's category; a category the message lacks falls back (two to few, then to other).
// `available` has bit (1 << category) set for every form the message supplies.
PluralCategory selectPluralForm(PluralRules rules, int64_t count, unsigned available);

inline constexpr char16_t kLeftToRightIsolate = 0x2066;
inline constexpr char16_t kRightToLeftIsolate = 0x2067;
inline constexpr char16_t kFirstStrongIsolate = 0x2068;
inline constexpr char16_t kPopIsolate = 0x2069;

// Whether a value inside a sentence of the given direction could be reordered by the text
// around it: in right-to-left text any Latin letter, digit or sign; in left-to-right text any
// Arabic-script letter or digit. A value wholly in the sentence's own script needs nothing.
bool needsIsolate(QStringView text, bool rtl);
// Whether the whole text is one isolate: it opens with U+2066, U+2067 or U+2068 and the
// closing U+2069 is the one that pops it.
bool isIsolated(QStringView text);
// Appends a value's text between FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE, so that
// a name, code, amount or date keeps its own direction and its signs and brackets inside a
// sentence of the direction `rtl` says; a value that needs no isolate, or is one already,
// is appended as it is.
void appendIsolated(QStringView text, bool rtl, QString& out);

// One value handed to a message: a text (isolated in its own direction) or an integer
// (ASCII digits).
class MessageArg {
public:
    MessageArg(int64_t number)
        : m_text(nullptr)
        , m_number(number)
    {
    }
    MessageArg(const QString& text)
        : m_text(&text)
        , m_number(0)
    {
    }

    bool isNumber() const { return m_text == nullptr; }
    int64_t number() const { return m_number; }
    const QString& text() const { return *m_text; }

private:
    const QString* m_text;
    int64_t m_number;
};

// The compiled messages of one language. `text` holds every message one after the other;
// `index` gives start and length (UTF-16 code units) of message i at 2i and 2i+1. Messages
// with values are templates in which these codes stand for the values:
//   \1 v           value number v - '@'
//   \2 v (\3 f form)... \4   a plural on value v, each form introduced by its letter f
//                  (z zero, o one, t two, f few, m many, x other); forms may nest.
struct MessageTable {
    const char16_t* text;
    const uint32_t* index;
    uint32_t count;
    const char16_t* localeName;
    PluralRules rules;

    QString fixed(uint32_t id) const;
    QString format(uint32_t id, std::initializer_list<MessageArg> args) const;
};

// Fills a compiled template with its values; exposed for the tests of the template rules.
QString fillTemplate(QStringView compiled, PluralRules rules, std::initializer_list<MessageArg> args);
// The same for a sentence of the given direction: text values that could be reordered in it
// are isolated (appendIsolated).
QString fillTemplate(QStringView compiled, PluralRules rules, bool rtl, std::initializer_list<MessageArg> args);

} // namespace tarlex::l10n_detail
