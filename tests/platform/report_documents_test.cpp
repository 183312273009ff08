/*
 * Checks the shift report, the customer statement and the payslip in two stages. First, fixture
 * data goes through the block builders, and outline flattens the resulting blocks into lines of
 * text that are compared with expected lists. Then the same builders feed PrintLayout, whose pages
 * are measured for size, margins and page breaks and saved as images. The fixtures return fresh
 * values, so a test can change its copy without touching another test. Expected amounts come from
 * PrintLabels itself, which leaves the number format out of these comparisons.
 */
#include "platform/printing/payslip_blocks.h"
#include "platform/printing/print_layout.h"
#include "platform/printing/shift_report_blocks.h"
#include "platform/printing/statement_blocks.h"

#include "print_test_support.h"

#include <gtest/gtest.h>

namespace tarlex::printing {
namespace report_documents_test {
namespace {

using testing::inkBounds;
using testing::savePrintImage;

const QString kIqd = QStringLiteral("IQD");
const QString kUsd = QStringLiteral("USD");

// Reads an ISO text whose trailing "Z" marks it as UTC. The expected lines show local time three
// hours ahead: 05:00Z is printed as 08:00.
QDateTime utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Joins the cell texts with " | ". An empty cell still leaves its place, so a missing reason shows
// as two separators in a row.
QString cells(const std::vector<PCell>& row)
{
    QStringList out;
    for (const PCell& cell : row)
        out << cell.text;
    return out.join(QStringLiteral(" | "));
}

// A readable outline of a document, one entry per block; a bold pair is marked with "*".
QStringList outline(const PrintBlocks& blocks)
{
    QStringList out;
    for (const auto& b : blocks) {
        // The block's dynamic type picks the form of its line. A type with no branch here yields
        // "?", so a new kind of block shows up as a mismatch and is not silently skipped. Pairs
        // count as bold from weight 700 upwards, and a divider reads as thickness/margin in
        // millimetres, such as "solid 0.25/2".
        if (const auto* t = dynamic_cast<const PText*>(b.get()))
            out << QStringLiteral("text ") + t->text;
        else if (const auto* p = dynamic_cast<const PPair*>(b.get()))
            out << QStringLiteral("pair%1 ").arg(p->weight >= 700 ? QStringLiteral("*") : QString()) + p->label
                    + QStringLiteral(" = ") + p->value;
        else if (const auto* d = dynamic_cast<const PDivider*>(b.get()))
            out << QStringLiteral("%1 %2/%3")
                       .arg(d->dashed ? QStringLiteral("dashed") : QStringLiteral("solid"))
                       .arg(d->thicknessMm)
                       .arg(d->marginMm);
        else if (const auto* g = dynamic_cast<const PGap*>(b.get()))
            out << QStringLiteral("gap %1").arg(g->heightMm);
        else if (const auto* s = dynamic_cast<const PSignatures*>(b.get()))
            out << QStringLiteral("signatures ") + s->startLabel + QStringLiteral(" | ") + s->endLabel;
        else if (const auto* table = dynamic_cast<const PTable*>(b.get()))
            out << QStringLiteral("table [") + cells(table->header) + QStringLiteral("] x%1").arg(table->rows.size());
        else
            out << QStringLiteral("?");
    }
    return out;
}

// Finds the single block of type B. The reference points into the given blocks, so the caller must
// keep them in a variable for as long as it uses the result; passing a temporary would leave it
// dangling.
template <class B> const B& only(const PrintBlocks& blocks)
{
    const B* found = nullptr;
    for (const auto& b : blocks) {
        if (const auto* typed = dynamic_cast<const B*>(b.get())) {
            // A second match is recorded with EXPECT because ASSERT cannot be used in a function
            // that returns a value. The search then goes on and the last match is returned.
            EXPECT_EQ(found, nullptr) << "more than one";
            found = typed;
        }
    }
    // There is nothing to refer to without a match, so the throw ends the calling test at once.
    if (!found)
        throw std::logic_error("no such block");
    return *found;
}

// --- shift report ---

ShiftReportData closedShift()
{
    // A shift whose numbers agree with each other. The total of 250000 is the IQD cash 180000 plus
    // the card 70000; the 5000 in dollars stays outside it.
    ShiftReportData data;
    data.storeName = QStringLiteral("Tarlex Café");
    data.cashierName = QStringLiteral("Sara");
    data.openedAt = utc("2025-03-07T05:00:00Z");
    data.closedAt = utc("2025-03-07T14:30:00Z");
    data.currencyCode = kIqd;
    data.summary.orderCount = 12;
    data.summary.voidedCount = 1;
    data.summary.totalMinor = 250000;
    data.summary.methodTotals = { { QStringLiteral("cash"), kIqd, 180000 }, { QStringLiteral("card"), kIqd, 70000 },
        { QStringLiteral("cash"), kUsd, 5000 } };
    // The numbers after the currency are opening float, expected, counted, difference, expenses
    // and cash handed to customers. In dinars, 50000 float + 180000 cash sales - 2000 expenses
    // gives the expected 228000; 226000 counted leaves -2000.
    data.counts = {
        { kIqd, 50000, 228000, 226000, -2000, 2000, 0 }, { kUsd, 0, 0, 0, 0, 0, 0 }, // nothing in dollars: left out
    };
    // The line break has to become a space, since the report prints the note as one text, "Paper
    // low".
    data.notes = QStringLiteral("Paper\nlow");
    return data;
}

// Compares the whole outline, so an added, lost or moved block fails here. Only the method total
// in the second currency carries its code, "Cash (USD)". The difference of -2000 prints as a
// positive amount because the word "Shortfall" already tells its direction, while the expenses
// keep their minus.
TEST(ShiftReportBlocksTest, AClosedShiftInTheOrderOfTheReport)
{
    const PrintLabels en(QStringLiteral("en"));
    const QStringList expected {
        QStringLiteral("text Tarlex Café"),
        QStringLiteral("text Shift closing report"),
        QStringLiteral("solid 0.5/2"),
        QStringLiteral("pair Cashier = Sara"),
        QStringLiteral("pair Opened = 07.03.2025 08:00"),
        QStringLiteral("pair Closed = 07.03.2025 17:30"),
        QStringLiteral("solid 0.25/2"),
        QStringLiteral("pair Receipts = 12"),
        QStringLiteral("pair Voided receipts = 1"),
        QStringLiteral("pair* Total sales = ") + en.money(250000, kIqd),
        QStringLiteral("solid 0.25/2"),
        QStringLiteral("text By payment method"),
        QStringLiteral("pair Cash = ") + en.money(180000, kIqd),
        QStringLiteral("pair Card = ") + en.money(70000, kIqd),
        QStringLiteral("pair Cash (USD) = ") + en.money(5000, kUsd),
        QStringLiteral("solid 0.5/2"),
        QStringLiteral("text Till count"),
        QStringLiteral("pair Opening float (IQD) = ") + en.money(50000, kIqd),
        QStringLiteral("pair Expenses from drawer = ") + en.money(-2000, kIqd),
        QStringLiteral("pair Expected = ") + en.money(228000, kIqd),
        QStringLiteral("pair Counted = ") + en.money(226000, kIqd),
        QStringLiteral("solid 0.25/0.6"),
        QStringLiteral("pair* Shortfall = ") + en.money(2000, kIqd),
        QStringLiteral("gap 2"),
        QStringLiteral("solid 0.25/2"),
        QStringLiteral("text Paper low"),
        QStringLiteral("signatures Cashier signature | Manager signature"),
        QStringLiteral("gap 8"),
    };
    EXPECT_EQ(outline(shiftReportBlocks(closedShift(), en)), expected);
}

TEST(ShiftReportBlocksTest, CountLinesTaxAndAnOpenShift)
{
    const PrintLabels en(QStringLiteral("en"));
    // Each row changes a fresh closed shift and names lines that must or must not appear. They are
    // compared as whole outline lines, so the text has to match exactly, including the "*" of a
    // bold pair.
    struct Case {
        const char* name;
        std::function<void(ShiftReportData&)> change;
        QStringList present;
        QStringList absent;
    };
    const std::vector<Case> cases = {
        { "a count that matches",
            [](ShiftReportData& d) {
                // With counted equal to expected the difference is 0 and the line reads
                // "Balances". Expenses of 0 print no line at all.
                d.counts = { { kIqd, 50000, 228000, 228000, 0, 0, 0 } };
            },
            { QStringLiteral("pair* Balances = ") + en.money(0, kIqd) },
            { QStringLiteral("pair Expenses from drawer = ") + en.money(0, kIqd) } },
        { "a surplus",
            [](ShiftReportData& d) {
                d.counts = { { kIqd, 50000, 228000, 228500, 500, 0, 0 } };
            },
            { QStringLiteral("pair* Surplus = ") + en.money(500, kIqd) }, {} },
        { "dollars opened and cash handed out",
            [](ShiftReportData& d) {
                // The last count is the all-zero dollar line that the closed shift leaves out;
                // once filled it is printed. The final 2000 is the cash handed out, which takes
                // the float of 10000 down to 8000 and prints as a negative amount.
                d.counts.back() = { kUsd, 10000, 8000, 8000, 0, 0, 2000 };
            },
            { QStringLiteral("pair Opening float (USD) = ") + en.money(10000, kUsd),
                QStringLiteral("pair Cash to customers = ") + en.money(-2000, kUsd) },
            {} },
        { "a primary line with nothing in it still prints",
            [](ShiftReportData& d) {
                // Zeros hide a line only in a second currency. The shift's own currency keeps its
                // till count, so the reader sees that it was made.
                d.counts = { { kIqd, 0, 0, 0, 0, 0, 0 } };
            },
            { QStringLiteral("pair Opening float (IQD) = ") + en.money(0, kIqd),
                QStringLiteral("pair* Balances = ") + en.money(0, kIqd) },
            {} },
        { "tax of the sales", [](ShiftReportData& d) { d.taxMinor = 32500; },
            { QStringLiteral("pair of which tax = ") + en.money(32500, kIqd) }, {} },
        { "no voids, no tax, blank notes",
            [](ShiftReportData& d) {
                // A zero count of voids drops its line, and a note of blanks counts as no note.
                // The absent "text" line ends in three spaces: one from the outline and two from
                // the note.
                d.summary.voidedCount = 0;
                d.notes = QStringLiteral("  ");
            },
            {}, { QStringLiteral("pair Voided receipts = 0"), QStringLiteral("text   ") } },
        { "an open shift",
            [](ShiftReportData& d) {
                // An open shift has no closing time, no counted amount and no difference, so the
                // latter two are nullopt, which is not the same as 0. The expected amount still
                // prints: 50000 + 180000 - 1500 - 2500 = 226000. The thin rule "solid 0.25/0.6"
                // stands before the difference and goes with it.
                d.closedAt.reset();
                d.counts = { { kIqd, 50000, 226000, std::nullopt, std::nullopt, 1500, 2500 } };
            },
            { QStringLiteral("pair Closed = Still open"),
                QStringLiteral("pair Expenses from drawer = ") + en.money(-1500, kIqd),
                QStringLiteral("pair Cash to customers = ") + en.money(-2500, kIqd),
                QStringLiteral("pair Expected = ") + en.money(226000, kIqd) },
            { QStringLiteral("solid 0.25/0.6") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so that one change does not leak into the next.
        ShiftReportData data = closedShift();
        c.change(data);
        const QStringList blocks = outline(shiftReportBlocks(data, en));
        for (const QString& line : c.present)
            EXPECT_TRUE(blocks.contains(line)) << line.toStdString();
        for (const QString& line : c.absent)
            EXPECT_FALSE(blocks.contains(line)) << line.toStdString();
        if (!data.closedAt) {
            // filter looks for part of a line, unlike contains above, so this rules out the entry
            // whatever amount would follow it.
            EXPECT_FALSE(blocks.filter(QStringLiteral("pair Counted")).size());
            EXPECT_FALSE(blocks.filter(QStringLiteral("Balances")).size());
        }
        if (data.taxMinor == 0) {
            EXPECT_TRUE(blocks.filter(QStringLiteral("of which tax")).isEmpty());
        }
    }
}

// --- statement ---

LedgerEntry entry(const char* id, const char* type, const QString& currency, int64_t amount, const char* at)
{
    // The amount is signed, in minor units: above zero raises the customer's debt, below zero
    // lowers it. The time stays text, which lets a test hand in one that cannot be read.
    return LedgerEntry { QString::fromLatin1(id), QString::fromLatin1(type), currency, amount,
        QString::fromLatin1(at) };
}

// Takes the entries by value and moves them in. The statement's own currency is IQD, which makes
// IQD the primary section.
StatementData statement(std::vector<LedgerEntry> entries)
{
    StatementData data;
    data.storeName = QStringLiteral("Tarlex Café");
    data.customerName = QStringLiteral("Ahmad");
    data.customerPhone = QStringLiteral("+964 750 123 4567");
    data.asOf = utc("2025-03-07T11:05:00Z");
    data.currencyCode = kIqd;
    data.entries = std::move(entries);
    return data;
}

// The entries arrive as USD, IQD, EUR, IQD, but the sections come out as IQD, EUR, USD: the
// statement's own currency first, then the others by code. Neither arrival nor date would give
// that order, as the dollar entry is both earlier in the list and older than the euro one.
TEST(StatementBlocksTest, SectionsPerCurrencyPrimaryFirst)
{
    const StatementData data = statement({ entry("e3", "CHARGE", kUsd, 700, "2025-03-02T08:00:00.000Z"),
        entry("e1", "CHARGE", kIqd, 20000, "2025-03-01T08:00:00.000Z"),
        entry("e4", "CHARGE", QStringLiteral("EUR"), 300, "2025-03-03T08:00:00.000Z"),
        entry("e2", "PAYMENT", kIqd, -5000, "2025-03-04T08:00:00.000Z") });
    const std::vector<StatementSection> sections = data.sections();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].currencyCode, kIqd);
    EXPECT_EQ(sections[1].currencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(sections[2].currencyCode, kUsd);
    // Balances run within one currency: 20000 - 5000 = 15000. The last entry's running balance
    // equals that of its section.
    EXPECT_EQ(sections[0].balanceMinor, 15000);
    ASSERT_EQ(sections[0].entries.size(), 2u);
    EXPECT_EQ(sections[0].entries[1].balanceMinor, 15000);

    // Without entries there is still one section, in the primary currency with a balance of 0, so
    // the printed statement has something to show. The section is copied because the vector it
    // comes from is a temporary.
    const StatementSection empty = statement({}).sections().at(0);
    EXPECT_EQ(empty, (StatementSection { kIqd, {}, 0 }));
}

TEST(StatementBlocksTest, SheetAndRollForms)
{
    const PrintLabels en(QStringLiteral("en"));
    const StatementData twoCurrencies = statement({ entry("e1", "CHARGE", kIqd, 20000, "2025-03-01T08:00:00.000Z"),
        entry("e2", "PAYMENT", kIqd, -5000, "2025-03-04T08:00:00.000Z"),
        entry("e3", "CHARGE", kUsd, 700, "2025-03-02T08:00:00.000Z") });
    // The row count is appended where the prefix is used, so "x" followed by 2 stands for the two
    // dinar entries and by 1 for the dollar entry.
    const QString header = QStringLiteral("table [Date | Detail | Amount | Balance] x");
    // The sheet has one table per currency. Its phone number is wrapped in a left-to-right isolate
    // (U+2066) and its date in a first-strong isolate (U+2068), each closed by U+2069, which keeps
    // their characters in order inside right-to-left text.
    EXPECT_EQ(outline(statementBlocks(twoCurrencies, en, false)),
        (QStringList { QStringLiteral("text Tarlex Café"), QStringLiteral("gap 1"),
            QStringLiteral("text Statement — Ahmad"), QStringLiteral("text Phone: \u2066+964 750 123 4567\u2069"),
            QStringLiteral("text Date: \u206807.03.2025\u2069"), QStringLiteral("solid 0.5/3"),
            QStringLiteral("text IQD"), header + QStringLiteral("2"), QStringLiteral("solid 0.5/2"),
            QStringLiteral("pair* Balance due = ") + en.money(15000, kIqd), QStringLiteral("gap 4"),
            QStringLiteral("text USD"), header + QStringLiteral("1"), QStringLiteral("solid 0.5/2"),
            QStringLiteral("pair* Balance due = ") + en.money(700, kUsd), QStringLiteral("gap 4"),
            QStringLiteral("gap 6"), QStringLiteral("text Thank you for your business") }));

    // A roll has no room for a table, so an entry takes two pairs: date with signed amount, then
    // name with running balance. The second entry shows -5000 and below it 15000. Only the first
    // twelve lines are compared, which covers the head and the dinar entries.
    EXPECT_EQ(outline(statementBlocks(twoCurrencies, en, true)).mid(0, 12),
        (QStringList { QStringLiteral("text Tarlex Café"), QStringLiteral("text Statement — Ahmad"),
            QStringLiteral("text +964 750 123 4567"), QStringLiteral("text 07.03.2025"),
            QStringLiteral("dashed 0.25/1.5"), QStringLiteral("text IQD"),
            QStringLiteral("pair 01.03.2025 = ") + en.signedMoney(20000, kIqd),
            QStringLiteral("pair Credit purchase = ") + en.money(20000, kIqd), QStringLiteral("gap 1.2"),
            QStringLiteral("pair 04.03.2025 = ") + en.signedMoney(-5000, kIqd),
            QStringLiteral("pair Payment = ") + en.money(15000, kIqd), QStringLiteral("gap 1.2") }));

    // One currency: no heading; no entries: the empty line and nothing due.
    const QStringList single = outline(statementBlocks(statement({ twoCurrencies.entries[0] }), en, false));
    EXPECT_FALSE(single.contains(QStringLiteral("text IQD")));
    const QStringList none = outline(statementBlocks(statement({}), en, true));
    EXPECT_TRUE(none.contains(QStringLiteral("text No entries yet.")));
    EXPECT_TRUE(none.contains(QStringLiteral("pair* Balance due = ") + en.money(0, kIqd)));
    // What the shop owes the customer prints as the customer's credit, without a minus.
    const StatementData owed = statement({ entry("e4", "PAYMENT", kIqd, -3000, "2025-03-04T08:00:00.000Z") });
    // A balance of -3000 must read as a credit of 3000 in both forms. The joined text is searched
    // for "Balance due", so the wrong label is caught with whatever amount stands beside it.
    for (const bool roll : { false, true }) {
        const QStringList owedLines = outline(statementBlocks(owed, en, roll));
        const QString credit = QStringLiteral("pair* Credit with you = ") + en.money(3000, kIqd);
        EXPECT_TRUE(owedLines.contains(credit)) << owedLines.join(u'\n').toStdString();
        EXPECT_FALSE(owedLines.join(u'\n').contains(QStringLiteral("Balance due")));
    }
    // The roll's ending is checked on the statement without entries: a dashed rule, the thanks and
    // a gap of 8 that the sheet does not have.
    EXPECT_EQ(none.mid(none.size() - 3),
        (QStringList { QStringLiteral("dashed 0.25/1.5"), QStringLiteral("text Thank you for your business"),
            QStringLiteral("gap 8") }));
}

// Every kind of ledger entry prints by its name in the statement's language: debt booked by
// hand and cash handed out from the drawer too, never as their stored keys.
TEST(StatementBlocksTest, GivenDebtAndCashOutPrintByTheirNamesInEveryLanguage)
{
    // Both kinds raise the debt, so the running balances are 20000 and then 25000; the roll lines
    // below expect these.
    const StatementData given = statement({ entry("e1", "MANUAL_CHARGE", kIqd, 20000, "2025-03-01T08:00:00.000Z"),
        entry("e2", "CASH_OUT", kIqd, 5000, "2025-03-04T08:00:00.000Z") });
    for (const char* language : { "ar", "ckb", "kmr", "en", "de" }) {
        SCOPED_TRACE(language);
        const PrintLabels labels(QString::fromLatin1(language));
        const QString manual = labels.ledger(QStringLiteral("MANUAL_CHARGE"));
        const QString cashOut = labels.ledger(QStringLiteral("CASH_OUT"));
        EXPECT_EQ(manual, labels.l10n().commonLedgerManualCharge());
        EXPECT_EQ(cashOut, labels.l10n().commonLedgerCashOut());
        // Two equal names would make the kinds impossible to tell apart on paper, so being filled
        // in is not enough.
        EXPECT_FALSE(manual.isEmpty() || cashOut.isEmpty() || manual == cashOut);
        const QStringList roll = outline(statementBlocks(given, labels, true));
        EXPECT_TRUE(
            roll.contains(QStringLiteral("pair ") + manual + QStringLiteral(" = ") + labels.money(20000, kIqd)));
        EXPECT_TRUE(
            roll.contains(QStringLiteral("pair ") + cashOut + QStringLiteral(" = ") + labels.money(25000, kIqd)));
        // Kept in a variable because the table is a reference into these blocks.
        const PrintBlocks sheet = statementBlocks(given, labels, false);
        const PTable& table = only<PTable>(sheet);
        ASSERT_EQ(table.rows.size(), 2u);
        EXPECT_EQ(table.rows[0][1].text, manual);
        EXPECT_EQ(table.rows[1][1].text, cashOut);
        // A name missing from the lookup could surface as its stored key, so the lines are also
        // searched for the raw keys.
        for (const QString& line : roll)
            EXPECT_FALSE(line.contains(QStringLiteral("MANUAL_CHARGE")) || line.contains(QStringLiteral("CASH_OUT")));
    }
    // The comparisons above take both sides from the labels, so a wrong wording would pass them.
    // These two literal texts pin the wording itself.
    EXPECT_EQ(PrintLabels(QStringLiteral("en")).ledger(QStringLiteral("MANUAL_CHARGE")), QStringLiteral("New debt"));
    EXPECT_EQ(
        PrintLabels(QStringLiteral("de")).ledger(QStringLiteral("CASH_OUT")), QStringLiteral("Bargeld aus der Kasse"));
}

TEST(StatementBlocksTest, TableCellsCarryTheirSignsAndDirections)
{
    const PrintLabels en(QStringLiteral("en"));
    // The second entry has a time that cannot be parsed. It must still count in the balance, 20000
    // - 5000 = 15000, and lose only its printed day.
    const PrintBlocks blocks
        = statementBlocks(statement({ entry("e1", "CHARGE", kIqd, 20000, "2025-03-01T08:00:00.000Z"),
                              entry("e2", "PAYMENT", kIqd, -5000, "not a time") }),
            en, false);
    const PTable& table = only<PTable>(blocks);
    ASSERT_EQ(table.columns.size(), 4u);
    // Columns run Date, Detail, Amount, Balance from index 0, so the flexible one is the detail.
    EXPECT_TRUE(table.columns[1].flex);
    EXPECT_TRUE(table.headerRule);
    EXPECT_TRUE(table.rowRule);
    EXPECT_EQ(table.headerWeight, 600);
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_TRUE(table.rows[0][2].text.contains(u'+')) << "a charge raises the debt";
    // Either a hyphen or the minus sign U+2212 is accepted, as the sign used depends on the
    // formatting of the amount.
    EXPECT_TRUE(table.rows[1][2].text.contains(u'-') || table.rows[1][2].text.contains(QChar(0x2212)));
    EXPECT_FALSE(table.rows[1][3].text.contains(u'+')) << "a balance has no plus sign";
    EXPECT_EQ(table.rows[1][3].text, en.money(15000, kIqd));
    EXPECT_EQ(table.rows[1][0].text, QString()) << "an unreadable time prints no day";
    // The amount carries a sign and has a direction of its own, while the balance prints without a
    // plus and is plain left-to-right.
    EXPECT_EQ(table.rows[0][2].dir, PDir::signedMoney);
    EXPECT_EQ(table.rows[0][3].dir, PDir::ltr);
    EXPECT_FALSE(table.rows[0][1].measure);
}

// --- payslip ---

PayslipData payout()
{
    // The plainest payout: no payer, no extras and no entries, so the net amount equals the base
    // salary. Tests that add bonuses or advances must set the net themselves, since it is stored
    // here and not worked out.
    PayslipData data;
    data.storeName = QStringLiteral("Tarlex Café");
    data.employeeName = QStringLiteral("Sara");
    data.jobTitle = QStringLiteral("cashier");
    data.monthYear = QStringLiteral("2025-02");
    data.paidAt = utc("2025-03-01T09:00:00Z");
    data.currencyCode = kIqd;
    data.baseMinor = 750000;
    data.netMinor = 750000;
    return data;
}

// Stored values turn into words: the job "cashier" prints as "Cashier", the month "2025-02" as
// "February 2025". Lines without content stay away, so there is no "Paid by" and no bonus, advance
// or deduction. The two signature fields each take a gap, a rule and a caption.
TEST(PayslipBlocksTest, BaseSalaryOnlyOnARoll)
{
    const PrintLabels en(QStringLiteral("en"));
    EXPECT_EQ(outline(payslipBlocks(payout(), en, true)),
        (QStringList { QStringLiteral("text Tarlex Café"), QStringLiteral("text Salary payout slip"),
            QStringLiteral("solid 0.5/3"), QStringLiteral("pair Employee = Sara"),
            QStringLiteral("pair Job title = Cashier"), QStringLiteral("pair Month = February 2025"),
            QStringLiteral("pair Paid on = 01.03.2025 12:00"), QStringLiteral("solid 0.25/2"),
            QStringLiteral("pair Base salary = ") + en.money(750000, kIqd), QStringLiteral("solid 0.5/2"),
            QStringLiteral("pair* Net received = ") + en.money(750000, kIqd), QStringLiteral("gap 3"),
            QStringLiteral("gap 10"), QStringLiteral("solid 0.25/1"), QStringLiteral("text Employee signature"),
            QStringLiteral("gap 10"), QStringLiteral("solid 0.25/1"), QStringLiteral("text Owner signature"),
            QStringLiteral("gap 8") }));
}

TEST(PayslipBlocksTest, EntriesAsPairsOnARollAndATableOnASheet)
{
    const PrintLabels en(QStringLiteral("en"));
    PayslipData data = payout();
    data.paidByName = QStringLiteral("Ali");
    data.bonusesMinor = 50000;
    data.advancesMinor = 100000;
    data.penaltiesMinor = 25000;
    // 750000 + 50000 - 100000 - 25000 = 675000. Advances and penalties are stored as positive
    // amounts; that they are taken off shows only in their labels.
    data.netMinor = 675000;
    data.entries = { { QStringLiteral("advance"), QStringLiteral("Rent"), utc("2025-02-10T09:00:00Z"), 100000 },
        { QStringLiteral("bonus"), std::nullopt, utc("2025-02-20T09:00:00Z"), 50000 },
        { QStringLiteral("penalty"), QStringLiteral("Late"), utc("2025-02-21T09:00:00Z"), 25000 } };

    const QStringList roll = outline(payslipBlocks(data, en, true));
    // Gives the lines that follow the named one. If that line is missing, indexOf returns -1 and
    // the result starts at the top of the slip, so the comparison fails and nothing is read out of
    // range.
    const auto after = [&roll](const QString& first) { return roll.mid(roll.indexOf(first) + 1); };
    EXPECT_TRUE(roll.contains(QStringLiteral("pair Paid by = Ali")));
    EXPECT_EQ(after(QStringLiteral("pair Base salary = ") + en.money(750000, kIqd)).mid(0, 3),
        (QStringList { QStringLiteral("pair + Bonuses = ") + en.money(50000, kIqd),
            QStringLiteral("pair − Advances = ") + en.money(100000, kIqd),
            QStringLiteral("pair − Deductions = ") + en.money(25000, kIqd) }));
    // Each entry is a pair of date and amount, then its kind, then a small gap. The reason follows
    // the kind after a dot, as in "Advance · Rent"; the bonus has none and prints its kind alone.
    EXPECT_EQ(after(QStringLiteral("text The individual entries")).mid(0, 7),
        (QStringList { QStringLiteral("gap 1"), QStringLiteral("pair 10.02.2025 = ") + en.money(100000, kIqd),
            QStringLiteral("text Advance · Rent"), QStringLiteral("gap 1.2"),
            QStringLiteral("pair 20.02.2025 = ") + en.money(50000, kIqd), QStringLiteral("text Bonus"),
            QStringLiteral("gap 1.2") }));
    // Each added or taken line reads with one sign, the label's, in either direction.
    for (const char* language : { "en", "ar" }) {
        SCOPED_TRACE(language);
        const PrintLabels labels(QString::fromLatin1(language));
        for (const auto& b : payslipBlocks(data, labels, true)) {
            const auto* pair = dynamic_cast<const PPair*>(b.get());
            if (!pair)
                continue;
            const QString line = pair->label + QLatin1Char(' ') + pair->value;
            // Hyphen, U+2212 and plus are counted over label and value together. A label such as
            // "− Advances" beside an amount with its own minus would count 2 and fail, and a line
            // whose label has no sign must count 0.
            const auto signs = line.count(u'-') + line.count(QChar(0x2212)) + line.count(u'+');
            const bool signedLine = pair->label.startsWith(QChar(0x2212)) || pair->label.startsWith(u'+');
            EXPECT_EQ(signs, signedLine ? 1 : 0) << line.toStdString();
        }
    }

    // The blocks are kept apart from their outline because the table is looked up in them as well.
    const PrintBlocks sheetBlocks = payslipBlocks(data, en, false);
    const QStringList sheet = outline(sheetBlocks);
    EXPECT_TRUE(sheet.contains(QStringLiteral("table [Type | Reason | Date | Amount] x3")));
    EXPECT_NE(sheet.back(), QStringLiteral("gap 8")) << "a sheet ends at the owner's signature";
    const PTable& table = only<PTable>(sheetBlocks);
    EXPECT_TRUE(table.columns[1].flex) << "the reason takes the remaining width";
    EXPECT_EQ(cells(table.rows[1]), QStringLiteral("Bonus |  | 20.02.2025 | ") + en.money(50000, kIqd));

    // An empty name is treated like an absent one, so no "Paid by" line with nothing behind it is
    // printed.
    data.paidByName = QStringLiteral("");
    EXPECT_TRUE(outline(payslipBlocks(data, en, true)).filter(QStringLiteral("Paid by")).isEmpty());
}

// --- rendering ---

std::vector<LedgerEntry> longLedger(int count)
{
    // Builds entries by a fixed rule, so a run can be repeated. Every third one is a payment of
    // 4000 and the rest are charges that grow by 10 with the index: for i = 4 the charge is 2540.
    // Eight entries come to 15210 - 8000 = 7210.
    std::vector<LedgerEntry> entries;
    for (int i = 0; i < count; ++i) {
        // The day runs from 01 to 28 and starts over, so i = 27 gives 28 and i = 28 gives 01
        // again. The padding to two digits keeps the text valid ISO.
        const QString at = QStringLiteral("2025-01-%1T08:00:00.000Z").arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        entries.push_back(LedgerEntry { QStringLiteral("e%1").arg(i),
            i % 3 == 2 ? QStringLiteral("PAYMENT") : QStringLiteral("CHARGE"), kIqd, i % 3 == 2 ? -4000 : 2500 + i * 10,
            at });
    }
    return entries;
}

PayslipData fullPayout()
{
    // 750000 + 50000 - 100000 = 700000. One reason is Arabic and one is Latin, so either language
    // has to lay out text of the other direction.
    PayslipData data = payout();
    data.paidByName = QStringLiteral("Ali");
    data.bonusesMinor = 50000;
    data.advancesMinor = 100000;
    data.netMinor = 700000;
    data.entries = { { QStringLiteral("advance"), QStringLiteral("سلفة للإيجار"), utc("2025-02-10T09:00:00Z"), 100000 },
        { QStringLiteral("bonus"), QStringLiteral("Eid"), utc("2025-02-20T09:00:00Z"), 50000 } };
    return data;
}

TEST(ReportDocumentsRenderTest, EachDocumentInArabicAndEnglishOnARollAndOnA4)
{
    struct Document {
        const char* name;
        std::function<PrintBlocks(const PrintLabels&, bool roll)> blocks;
    };
    // The flag tells roll from sheet; the shift report ignores it because its builder has a single
    // form. Names switch to Arabic script for a right-to-left language.
    const Document documents[] = {
        { "shift",
            [](const PrintLabels& l, bool) {
                ShiftReportData data = closedShift();
                if (l.rtl())
                    data.cashierName = QStringLiteral("سارة");
                return shiftReportBlocks(data, l);
            } },
        { "statement",
            [](const PrintLabels& l, bool roll) {
                StatementData data = statement(longLedger(8));
                // One dollar entry gives the statement a second section, so the currency headings
                // are rendered too.
                data.entries.push_back(LedgerEntry { QStringLiteral("u1"), QStringLiteral("CHARGE"), kUsd, 700,
                    QStringLiteral("2025-01-05T08:00:00.000Z") });
                if (l.rtl())
                    data.customerName = QStringLiteral("أحمد");
                return statementBlocks(data, l, roll);
            } },
        { "payslip", [](const PrintLabels& l, bool roll) { return payslipBlocks(fullPayout(), l, roll); } },
    };
    for (const Document& document : documents) {
        for (const char* language : { "ar", "en" }) {
            for (const PaperSize paper : { PaperSize::roll80, PaperSize::a4 }) {
                const bool roll = paper == PaperSize::roll80;
                // Language and paper are part of the name, as in "statement_ar_a4", so the twelve
                // images do not overwrite each other.
                const QString name = QStringLiteral("%1_%2_%3")
                                         .arg(QString::fromLatin1(document.name), QString::fromLatin1(language),
                                             roll ? QStringLiteral("80") : QStringLiteral("a4"));
                SCOPED_TRACE(name.toStdString());
                const PageSpec format = PageSpec::forPaper(paper);
                const PrintLabels labels(QString::fromLatin1(language));
                PrintLayout layout = PrintLayout::of(document.blocks(labels, roll), format, labels.rtl());
                // Rendering comes before dispose; from there on only the images are used.
                const std::vector<QImage> pages = layout.renderAll();
                layout.dispose();
                // Each of these documents has to fit on one page, also on A4. The assert also
                // protects the access to pages[0] below.
                ASSERT_EQ(pages.size(), 1u);
                const QImage& page = pages[0];
                EXPECT_EQ(page.width(), format.widthPx());
                if (!roll) {
                    // Only a sheet has a fixed height to compare with. A roll page is as long as
                    // its content, so the optional height is not read for it.
                    EXPECT_EQ(page.height(), *format.heightPx());
                }
                EXPECT_FALSE(savePrintImage(page, name).isEmpty());
                // Everything stays inside the side margins, and the store name heads the page.
                const int margin = static_cast<int>(format.mm(format.insets.horizontalMm));
                const QRect ink = inkBounds(page);
                EXPECT_GE(ink.left(), margin - 1);
                EXPECT_LE(ink.right(), page.width() - margin + 3);
                EXPECT_LE(ink.top(), static_cast<int>(format.mm(format.insets.verticalMm + 3)));
                // On a sheet the store name sits on the document's start side.
                if (!roll && std::string(document.name) != "shift") {
                    // Only the top 24 mm are measured, so that wider content further down cannot
                    // stand in for the store name. The start side is the right edge in a
                    // right-to-left language and the left edge otherwise. The shift report is left
                    // out of this check.
                    const QRect title = inkBounds(page, QRect(0, 0, page.width(), static_cast<int>(format.mm(24))));
                    if (labels.rtl()) {
                        EXPECT_GE(title.right(), page.width() - margin - 3);
                    } else {
                        EXPECT_LE(title.left(), margin + 3);
                    }
                }
            }
        }
    }
}

// Forty entries are too many for one A4 page. The second page then begins with the table header
// again, followed by the first row that moved over.
TEST(ReportDocumentsRenderTest, ALongStatementRepeatsItsTableHeaderOnTheNextA4Page)
{
    const PrintLabels en(QStringLiteral("en"));
    const PageSpec a4 = PageSpec::forPaper(PaperSize::a4);
    PrintLayout layout = PrintLayout::of(statementBlocks(statement(longLedger(40)), en, false), a4, false);
    // Has to stop the test on failure, because the lines below index the second page.
    ASSERT_EQ(layout.pages().size(), 2u);
    const PrintAtom& header = layout.pages()[1].front();
    EXPECT_TRUE(header.keep) << "page 2 starts with the table header";
    // The row after the header carries a pointer to the header that is to be repeated. It is
    // checked for null before its height is compared with that of the header standing on the page.
    ASSERT_TRUE(layout.pages()[1].at(1).repeat);
    EXPECT_EQ(layout.pages()[1].at(1).repeat->height, header.height);
    // A header left at the foot of a page would be cut off from its rows, so the last atom of a
    // page must not be one that is kept with its successor.
    for (const auto& page : layout.pages())
        EXPECT_FALSE(page.back().keep) << "no page ends with the header";
    // The layout is disposed of only now, since the header reference and the page checks above
    // read from it.
    const std::vector<QImage> pages = layout.renderAll();
    layout.dispose();
    for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_FALSE(savePrintImage(pages[i], QStringLiteral("statement_en_a4_long_page%1").arg(i + 1)).isEmpty());
}

} // namespace
} // namespace report_documents_test
} // namespace tarlex::printing
