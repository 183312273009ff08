/*
 * Fills compiled message templates with values. A Filler walks the template from left to right,
 * copying literal text, inserting values and, at a plural, choosing one form by the count and
 * running the same walk inside it. Text values that the surrounding direction could reorder are
 * wrapped in isolate marks, while integers go in as plain digits. MessageTable locates a message
 * by its id and supplies the plural rules and direction for the walk; the plural and isolate
 * helpers can also be called on their own.
 */
#include "l10n/message_table.h"

#include "l10n/plural_codes.h"

namespace tarlex::l10n_detail {

namespace {

constexpr char16_t kValue = 1;
constexpr char16_t kPlural = 2;
constexpr char16_t kForm = 3;
// Has to stay the highest code, since run copies every unit above it as literal text.
constexpr char16_t kEnd = 4;

// One bit per category: a message with the forms one and other has bits 1 and 5 set, which is 34.
bool has(unsigned available, PluralCategory c)
{
    return (available & (1u << unsigned(c))) != 0;
}

// Owns neither the template nor the values, so it must not outlive the call that supplies them.
class Filler {
public:
    Filler(QStringView t, PluralRules rules, bool rtl, std::initializer_list<MessageArg> args)
        : m_t(t)
        , m_rules(rules)
        , m_rtl(rtl)
        , m_args(args)
    {
    }

    // Appends the text from `pos` up to the end, or up to the \3 or \4 that closes the
    // current form; returns the position of that code.
    qsizetype run(qsizetype pos, QString& out) const
    {
        while (pos < m_t.size()) {
            const char16_t c = m_t[pos].unicode();
            if (c == kForm || c == kEnd)
                return pos;
            if (c == kValue) {
                pos = value(pos, out);
            } else if (c == kPlural) {
                pos = plural(pos, out);
            } else {
                const qsizetype start = pos;
                while (pos < m_t.size() && m_t[pos].unicode() > kEnd)
                    ++pos;
                out.append(m_t.mid(start, pos - start));
            }
        }
        return pos;
    }

private:
    // '@' is value 0 and 'B' is value 2. There is no range check: the caller must supply a value
    // for every code the template reads.
    const MessageArg& arg(QChar code) const { return m_args.begin()[code.unicode() - u'@']; }

    static bool isSign(QChar c) { return c == u'+' || c == u'-' || c == QChar(0x2212); }

    // Appends the value at `pos`; returns the position after it. A text value that must be
    // isolated takes the sign written just before it and the percent sign just after it
    // into its isolate ("−{percent}%"), so that they stay with the number.
    qsizetype value(qsizetype pos, QString& out) const
    {
        const MessageArg& a = arg(m_t[pos + 1]);
        pos += 2;
        if (a.isNumber()) {
            out.append(QString::number(static_cast<qlonglong>(a.number())));
            return pos;
        }
        const QString& text = a.text();
        if (!needsIsolate(text, m_rtl) || isIsolated(text)) {
            out.append(text);
            return pos;
        }
        QString inner;
        // The \1 now lies at pos - 2, so pos - 3 is the unit before it. Comparing it with the end
        // of `out` makes sure the sign was written by the template and is not the tail of an
        // earlier value. In right-to-left text, "-\1@%" with "12.5" takes the "-" back out of
        // `out` and isolates "-12.5%" as a whole.
        if (pos >= 3 && !out.isEmpty() && isSign(out.back()) && m_t[pos - 3] == out.back()) {
            inner.append(out.back());
            out.chop(1);
        }
        inner.append(text);
        if (pos < m_t.size() && (m_t[pos] == u'%' || m_t[pos] == QChar(0x066A))) {
            inner.append(m_t[pos]);
            // Steps over the percent sign, which run would otherwise write a second time after the
            // isolate.
            ++pos;
        }
        appendIsolated(inner, m_rtl, out);
        return pos;
    }

    // Skips one form body (nested plurals included) from `pos`; returns the position of the
    // \3 or \4 that ends it.
    qsizetype skipForm(qsizetype pos) const
    {
        // Counts the nested plurals still open. A \3 or \4 belongs to the form being skipped only
        // at depth 0; inside a nested plural, \3 is passed over and \4 closes one level.
        int depth = 0;
        for (; pos < m_t.size(); ++pos) {
            const char16_t c = m_t[pos].unicode();
            if (c == kValue || c == kPlural) {
                if (c == kPlural)
                    ++depth;
                ++pos; // the value code
            } else if (c == kForm && depth == 0) {
                return pos;
            } else if (c == kEnd) {
                if (depth == 0)
                    return pos;
                --depth;
            }
        }
        return pos;
    }

    qsizetype plural(qsizetype pos, QString& out) const
    {
        const int64_t count = arg(m_t[pos + 1]).number();
        pos += 2;
        // First pass: which forms are there.
        unsigned available = 0;
        // One entry per PluralCategory, indexed by its value; a new category needs a larger array.
        qsizetype formStart[6] = {};
        for (qsizetype p = pos; p < m_t.size() && m_t[p].unicode() == kForm;) {
            const int cat = int(pluralCategoryOfCode(m_t[p + 1].unicode()));
            available |= 1u << unsigned(cat);
            formStart[cat] = p + 2;
            p = skipForm(p + 2);
            if (p < m_t.size() && m_t[p].unicode() == kEnd) {
                // The end of the whole plural is known before any form is written, so the position
                // that run returns below is not needed.
                pos = p + 1;
                break;
            }
        }
        const PluralCategory chosen = selectPluralForm(m_rules, count, available);
        // Without this test an absent form would run from its start of 0, which is the beginning
        // of the template. If the chosen form is absent, nothing is written.
        if (has(available, chosen))
            run(formStart[int(chosen)], out);
        return pos;
    }

    QStringView m_t;
    PluralRules m_rules;
    bool m_rtl;
    std::initializer_list<MessageArg> m_args;
};

} // namespace

// Also used when templates are spelled out for reading back, so both sides agree on the letters.
// 'x' and any unlisted letter mean other.
PluralCategory pluralCategoryOfCode(char16_t code)
{
    switch (code) {
    case u'z':
        return PluralCategory::zero;
    case u'o':
        return PluralCategory::one;
    case u't':
        return PluralCategory::two;
    case u'f':
        return PluralCategory::few;
    case u'm':
        return PluralCategory::many;
    default:
        return PluralCategory::other;
    }
}

// One such character is enough. "12.5" needs an isolate in right-to-left text because of its
// digits, but not in left-to-right text. Spaces and other neutral characters do not count, and an
// empty text needs none.
bool needsIsolate(QStringView text, bool rtl)
{
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
            if (!rtl)
                return true;
            break;
        case QChar::DirL:
        case QChar::DirEN:
        case QChar::DirES:
        case QChar::DirET:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirLRI:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirFSI:
            if (rtl)
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

bool isIsolated(QStringView text)
{
    if (text.size() < 2 || text.back().unicode() != kPopIsolate)
        return false;
    const char16_t first = text.front().unicode();
    if (first != kLeftToRightIsolate && first != kRightToLeftIsolate && first != kFirstStrongIsolate)
        return false;
    // The closing mark must pop the opening one, not an isolate that starts later.
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == kLeftToRightIsolate || c == kRightToLeftIsolate || c == kFirstStrongIsolate) {
            ++depth;
        } else if (c == kPopIsolate && depth > 0 && --depth == 0) {
            // Depth reaches 0 where the first isolate closes. With two isolates around "a" and "c"
            // and a bare "b" between them, that is index 2 of 7 units, so the text is not one
            // isolate.
            return i == text.size() - 1;
        }
    }
    return false;
}

void appendIsolated(QStringView text, bool rtl, QString& out)
{
    if (!needsIsolate(text, rtl) || isIsolated(text)) {
        out.append(text);
        return;
    }
    // The first strong character inside sets the direction of the isolate; `rtl` only decides
    // whether one is needed.
    out.append(QChar(kFirstStrongIsolate));
    out.append(text);
    out.append(QChar(kPopIsolate));
}

PluralCategory pluralCategory(PluralRules rules, int64_t count)
{
    // Negating as unsigned also works for the smallest int64_t, whose absolute value does not fit
    // into int64_t.
    const uint64_t n = count < 0 ? uint64_t(0) - uint64_t(count) : uint64_t(count);
    switch (rules) {
    case PluralRules::arabic: {
        if (n == 0)
            return PluralCategory::zero;
        if (n == 1)
            return PluralCategory::one;
        if (n == 2)
            return PluralCategory::two;
        // The last two digits decide: 103 gives 3 and is few, 111 gives 11 and is many, while 100,
        // 101 and 102 give 0, 1 and 2 and fall through to other.
        const uint64_t r = n % 100;
        if (r >= 3 && r <= 10)
            return PluralCategory::few;
        if (r >= 11)
            return PluralCategory::many;
        return PluralCategory::other;
    }
    case PluralRules::oneOther:
        return n == 1 ? PluralCategory::one : PluralCategory::other;
    case PluralRules::none:
        break;
    }
    return PluralCategory::other;
}

// An explicit zero or two form is used even if the language's rules do not know that category.
// With Arabic rules and only few and other supplied, 2 is first two, then few. The result may be
// other although the message lacks it, so callers must check `available`.
PluralCategory selectPluralForm(PluralRules rules, int64_t count, unsigned available)
{
    PluralCategory c;
    if (count == 0 && has(available, PluralCategory::zero))
        c = PluralCategory::zero;
    else if (count == 1)
        c = PluralCategory::one;
    else if (count == 2 && has(available, PluralCategory::two))
        c = PluralCategory::two;
    else
        c = pluralCategory(rules, count);
    if (has(available, c))
        return c;
    if (c == PluralCategory::two && has(available, PluralCategory::few))
        return PluralCategory::few;
    return PluralCategory::other;
}

QString fillTemplate(QStringView compiled, PluralRules rules, std::initializer_list<MessageArg> args)
{
    return fillTemplate(compiled, rules, false, args);
}

QString fillTemplate(QStringView compiled, PluralRules rules, bool rtl, std::initializer_list<MessageArg> args)
{
    QString out;
    out.reserve(compiled.size() + 16);
    Filler(compiled, rules, rtl, args).run(0, out);
    return out;
}

// The string refers to the table's memory until it is modified. Its length comes from the index,
// as the messages stand one after the other. Meant for messages without values: codes would be
// returned unfilled.
QString MessageTable::fixed(uint32_t id) const
{
    // The texts are static: share them instead of copying.
    return QString::fromRawData(reinterpret_cast<const QChar*>(text + index[2 * id]), qsizetype(index[2 * id + 1]));
}

QString MessageTable::format(uint32_t id, std::initializer_list<MessageArg> args) const
{
    // The direction follows from the exact locale name; any name not listed here is treated as
    // left-to-right.
    const QStringView locale(localeName);
    const bool rtl = locale == u"ar" || locale == u"ckb" || locale == u"kmr";
    return fillTemplate(QStringView(text + index[2 * id], qsizetype(index[2 * id + 1])), rules, rtl, args);
}

} // namespace tarlex::l10n_detail
