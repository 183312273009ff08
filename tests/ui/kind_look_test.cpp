// The tables of kinds as the screens show them: every record of every table has a name in each
// of the program's languages, a glyph of the committed icon font and, where it prints, a receipt
// text. A record added without its messages or with a picture the font lacks fails here.
#include "core/customers/ledger_kinds.h"
#include "core/sale/payment_methods.h"
#include "core/stock/movement_types.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/controls/state_views.h"
#include "ui/kind_look.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRawFont>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace kind_look_test {

namespace {

using namespace tarlex;

// One record as the walk sees it, whatever its table.
struct Row {
    QString key;
    KindIcon icon;
    std::function<QString(const AppLocalizations&)> label;
    // A returned nullopt means the kind has no receipt line and the receipt checks are skipped. An
    // empty string means a line was due but its text was not found, which fails them.
    std::function<std::optional<QString>(const AppLocalizations&)> receipt; // none: nothing printed
};

// Flattens the three tables into one list so a single loop can check them all. The label functions
// hold their own copy of the key, but the receipt functions of payment methods and ledger kinds
// refer to the table record itself, so those tables must outlive the returned rows.
std::vector<Row> everyRecord()
{
    std::vector<Row> rows;
    for (const PaymentMethod& m : paymentMethods()) {
        const QString key = QString::fromUtf16(m.key);
        rows.push_back({ key, m.icon, [key](const AppLocalizations& l) { return paymentMethodLabel(l, key); },
            [&m](const AppLocalizations& l) -> std::optional<QString> {
                // A brand is printed as it stands in every language. Only a method without one has
                // its receipt text looked up by key.
                if (m.receiptBrand)
                    return QString::fromUtf16(m.receiptBrand);
                // A missing message becomes an empty string rather than nullopt, so the test
                // reports it instead of taking the method for one that prints nothing.
                return l.fixedMessage(QStringView(m.receiptKey)).value_or(QString());
            } });
    }
    for (const LedgerKind& k : ledgerKinds()) {
        const QString key = QString::fromUtf16(k.key);
        rows.push_back({ key, k.icon, [key](const AppLocalizations& l) { return ledgerEntryLabel(l, key); },
            [&k](const AppLocalizations& l) -> std::optional<QString> {
                return l.fixedMessage(QStringView(k.receiptKey)).value_or(QString());
            } });
    }
    for (const MovementType& t : movementTypes()) {
        const QString key = QString::fromUtf16(t.key);
        rows.push_back({ key, t.icon, [key](const AppLocalizations& l) { return stockMovementLabel(l, key); },
            [](const AppLocalizations&) -> std::optional<QString> { return std::nullopt; } });
    }
    return rows;
}

TEST(KindTables, EveryRecordHasItsNameInEachLanguageAGlyphAndItsReceiptText)
{
    QFile map(QStringLiteral(":/fonts/lucide/codepoints.json"));
    ASSERT_TRUE(map.open(QIODevice::ReadOnly));
    const QJsonObject codePoints = QJsonDocument::fromJson(map.readAll()).object();
    const QRawFont font(QStringLiteral(":/fonts/lucide/lucide.ttf"), 20);
    const std::vector<Row> rows = everyRecord();
    // With no rows the loops below would pass without checking anything.
    ASSERT_FALSE(rows.empty());
    for (const char* code : { "en", "de", "ar", "ckb", "kmr" }) {
        const AppLocalizations l = lookupAppLocalizations(AppLocale(QString::fromLatin1(code)));
        for (const Row& row : rows) {
            SCOPED_TRACE(row.key.toStdString() + " in " + code);
            const QString label = row.label(l);
            EXPECT_FALSE(label.trimmed().isEmpty());
            // A label equal to its key means the raw key would reach the screen, so it counts as a
            // missing name even though it is not empty.
            EXPECT_NE(label, row.key);
            if (const std::optional<QString> receipt = row.receipt(l)) {
                EXPECT_FALSE(receipt->trimmed().isEmpty());
                EXPECT_NE(*receipt, row.key);
            }
        }
    }
    // The glyph does not depend on the language, so it is checked once per record, outside the
    // language loop.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key.toStdString());
        const ui::TarlexIcon glyph = ui::kindGlyph(row.icon);
        // A name absent from the map reads as -1, which no code point equals, so a misspelt name
        // fails here as surely as a wrong number.
        EXPECT_EQ(codePoints.value(QString::fromLatin1(glyph.glyphName)).toInt(-1), static_cast<int>(glyph.codePoint));
        // The map and the table could agree on a code point that the font file itself does not
        // draw, so the font is asked separately.
        EXPECT_TRUE(font.supportsCharacter(glyph.codePoint));
    }
}

TEST(KindTables, EveryIconIsANamedGlyphOfTheFontAndNoTwoShareOne)
{
    QFile map(QStringLiteral(":/fonts/lucide/codepoints.json"));
    ASSERT_TRUE(map.open(QIODevice::ReadOnly));
    const QJsonObject codePoints = QJsonDocument::fromJson(map.readAll()).object();
    std::set<char32_t> seen;
    for (KindIcon icon : ui::kAllKindIcons) {
        const ui::TarlexIcon glyph = ui::kindGlyph(icon);
        SCOPED_TRACE(glyph.glyphName);
        EXPECT_EQ(codePoints.value(QString::fromLatin1(glyph.glyphName)).toInt(-1), static_cast<int>(glyph.codePoint));
        // The insert reports false when the code point is already in the set, which means an
        // earlier icon has the same picture.
        EXPECT_TRUE(seen.insert(glyph.codePoint).second) << "two icons drawn alike";
    }
}

TEST(KindTables, TonesKeepTheirMeaning)
{
    // The pairs are written out by hand so that a tone mapped to another status fails, even where
    // both enums still have the same names.
    const std::pair<KindTone, ui::StatusTone> cases[] = {
        { KindTone::info, ui::StatusTone::info },
        { KindTone::ok, ui::StatusTone::ok },
        { KindTone::warn, ui::StatusTone::warn },
        { KindTone::danger, ui::StatusTone::danger },
        { KindTone::pending, ui::StatusTone::pending },
    };
    for (const auto& [tone, status] : cases)
        EXPECT_EQ(ui::kindStatusTone(tone), status);
}

} // namespace

} // namespace kind_look_test
