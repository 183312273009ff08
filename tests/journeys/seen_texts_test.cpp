// The walk's audit reads a shown line the way the program builds it: a value that a message
// puts into a line of the other direction is whatever stands between an opening isolate and
// the mark that closes it, and the message's own text is what lies outside such runs.

#include "seen_texts.h"

#include "l10n/app_locale.h"
#include "l10n/l10n.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace seen_texts_test {

namespace {

using namespace tarlex;

const QString kLri = QStringLiteral("\u2066");
const QString kPdi = QStringLiteral("\u2069");

// The notes and findings the audit has on one label showing `text`.
struct Audited {
    QStringList direction;
    QStringList stale;
};

Audited audit(const QString& language, const QString& previous, const QString& text)
{
    auto window = std::make_unique<QWidget>();
    window->resize(900, 200);
    auto* column = new QVBoxLayout(window.get());
    auto* label = new QLabel(text, window.get());
    label->setTextFormat(Qt::PlainText);
    column->addWidget(label);
    window->show();
    journey::SeenTextAudit seen(language, previous);
    seen.check(*window, QStringLiteral("label"));
    return { seen.notes().filter(QStringLiteral("without isolating")),
        seen.findings().filter(QStringLiteral("still")) };
}

AppLocalizations texts(const char* tag)
{
    return lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(tag)));
}

TEST(SeenTextAudit, AValueIsWhatItsIsolateHoldsAndTheMessagesTextLiesOutside)
{
    const AppLocalizations ar = texts("ar");
    const AppLocalizations en = texts("en");
    const struct {
        const char* name;
        const char* language;
        QString text;
        bool note; // a value that is not isolated on its own
    } cases[] = {
        // As the catalogue says them: each value in its own isolate.
        { "two isolated sizes", "ar", ar.labelsSizeMm(QStringLiteral("50"), QStringLiteral("100")), false },
        { "an isolated count at the end", "ar", ar.labelsMissingCount(QStringLiteral("16")), false },
        { "a Latin name", "ar", ar.labelsMissingCount(QStringLiteral("Pepsi 330ml")), false },
        { "an Arabic name in English", "en", en.labelsMissingCount(QStringLiteral("نقي")), false },
        { "an isolate around the whole line", "ar", kLri + ar.labelsMissingCount(QStringLiteral("Pepsi")) + kPdi,
            false },
        { "the message whose own text says most", "ar", ar.customersCreated(QStringLiteral("Karwan Aziz")), false },
        // A name and a message joined into one line: each is read on its own.
        { "a name joined to a message", "ar", QStringLiteral("بيبسي علبة — ") + ar.posInCart(QStringLiteral("1")),
            false },
        { "a message joined to a hint", "ar",
            ar.posShiftOpenFor(QStringLiteral("0:00")) + QStringLiteral(" — اضغط للتفاصيل."), false },
        // Put together by hand, with a value left bare.
        { "the second size bare", "ar", kLri + QStringLiteral("50") + kPdi + QStringLiteral(" × A4 مم"), true },
        { "a bare Latin count", "ar", QStringLiteral("مواد بدون باركود: A-16"), true },
        { "a bare Arabic name in English", "en", QStringLiteral("Items without barcode: نقي"), true },
        // Two isolates side by side are two values in the line's direction, not one.
        { "a value of two isolates", "ar",
            QStringLiteral("مواد بدون باركود: ") + kLri + QStringLiteral("AB") + kPdi + u' ' + kLri
                + QStringLiteral("12") + kPdi,
            true },
        // An isolate opened and never closed holds the rest of the line.
        { "an unclosed isolate", "ar", QStringLiteral("مواد بدون باركود: ") + kLri + QStringLiteral("A-16"), false },
    };
    for (const auto& c : cases) {
        const Audited seen = audit(QString::fromLatin1(c.language), QString(), c.text);
        EXPECT_EQ(!seen.direction.isEmpty(), c.note) << c.name << ": " << seen.direction.join(u'\n').toStdString();
    }
}

TEST(SeenTextAudit, ThePreviousLanguagesMessageIsFoundAroundItsIsolatedValues)
{
    const AppLocalizations de = texts("de");
    const AppLocalizations ar = texts("ar");
    // German left over in an Arabic window, its values isolated as the German sentence had them.
    const Audited stale
        = audit(QStringLiteral("ar"), QStringLiteral("de"), de.labelsMissingCount(kLri + QStringLiteral("16") + kPdi));
    EXPECT_EQ(stale.stale.size(), 1) << stale.stale.join(u'\n').toStdString();
    // The Arabic message with the same values is no leftover.
    const Audited fresh
        = audit(QStringLiteral("ar"), QStringLiteral("de"), ar.labelsMissingCount(QStringLiteral("16")));
    EXPECT_TRUE(fresh.stale.isEmpty()) << fresh.stale.join(u'\n').toStdString();
    EXPECT_TRUE(fresh.direction.isEmpty()) << fresh.direction.join(u'\n').toStdString();
}

} // namespace

} // namespace seen_texts_test
