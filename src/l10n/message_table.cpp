#include "l10n/message_table.h"

namespace tarlex::l10n_detail {

namespace {

constexpr char16_t kValue = 1;
constexpr char16_t kPlural = 2;
constexpr char16_t kForm = 3;
constexpr char16_t kEnd = 4;

int categoryOfCode(char16_t code)
{
    switch (code) {
    case u'z':
        return int(PluralCategory::zero);
    case u'o':
        return int(PluralCategory::one);
    case u't':
        return int(PluralCategory::two);
    case u'f':
        return int(PluralCategory::few);
    case u'm':
        return int(PluralCategory::many);
    default:
        return int(PluralCategory::other);
    }
}

bool has(unsigned available, PluralCategory c)
{
    return (available & (1u << unsigned(c))) != 0;
}

class Filler {
public:
    Filler(QStringView t, PluralRules rules, std::initializer_list<MessageArg> args)
        : m_t(t)
        , m_rules(rules)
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
                appendValue(arg(m_t[pos + 1]), out);
                pos += 2;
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
    const MessageArg& arg(QChar code) const { return m_args.begin()[code.unicode() - u'@']; }

    static void appendValue(const MessageArg& a, QString& out)
    {
        if (a.isNumber())
            out.append(QString::number(static_cast<qlonglong>(a.number())));
        else
            out.append(a.text());
    }

    // Skips one form body (nested plurals included) from `pos`; returns the position of the
    // \3 or \4 that ends it.
    qsizetype skipForm(qsizetype pos) const
    {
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
        qsizetype formStart[6] = {};
        for (qsizetype p = pos; p < m_t.size() && m_t[p].unicode() == kForm;) {
            const int cat = categoryOfCode(m_t[p + 1].unicode());
            available |= 1u << unsigned(cat);
            formStart[cat] = p + 2;
            p = skipForm(p + 2);
            if (p < m_t.size() && m_t[p].unicode() == kEnd) {
                pos = p + 1;
                break;
            }
        }
        const PluralCategory chosen = selectPluralForm(m_rules, count, available);
        if (has(available, chosen))
            run(formStart[int(chosen)], out);
        return pos;
    }

    QStringView m_t;
    PluralRules m_rules;
    std::initializer_list<MessageArg> m_args;
};

} // namespace

PluralCategory pluralCategory(PluralRules rules, int64_t count)
{
    const uint64_t n = count < 0 ? uint64_t(0) - uint64_t(count) : uint64_t(count);
    switch (rules) {
    case PluralRules::arabic: {
        if (n == 0)
            return PluralCategory::zero;
        if (n == 1)
            return PluralCategory::one;
        if (n == 2)
            return PluralCategory::two;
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
    QString out;
    out.reserve(compiled.size() + 16);
    Filler(compiled, rules, args).run(0, out);
    return out;
}

QString MessageTable::fixed(uint32_t id) const
{
    // The texts are static: share them instead of copying.
    return QString::fromRawData(reinterpret_cast<const QChar*>(text + index[2 * id]), qsizetype(index[2 * id + 1]));
}

QString MessageTable::format(uint32_t id, std::initializer_list<MessageArg> args) const
{
    return fillTemplate(QStringView(text + index[2 * id], qsizetype(index[2 * id + 1])), rules, args);
}

} // namespace tarlex::l10n_detail
