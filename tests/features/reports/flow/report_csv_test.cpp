/*
 * Checks the CSV form of a sales report at three levels: the text built from a snapshot, the cell
 * helpers it relies on, and the exporter that hands the finished bytes to a share sheet. The small
 * builders make order rows, which fixture() turns into a snapshot through the real
 * buildReportSnapshot, so the expected figures also depend on that summing. One test sends the
 * bytes through Python's csv module to compare cells, then pins the raw bytes, since a reader
 * alone would hide differences in quoting or line ends.
 */
#include "features/reports/flow/report_csv.h"
#include "features/reports/state/report_exporter.h"
#include "support/fake_share_sheet.h"
#include "ui/catalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace report_csv_test {

namespace {

using namespace tarlex;
using namespace tarlex::reports;

const QString IQD = QStringLiteral("IQD");
const QString USD = QStringLiteral("USD");

QDateTime utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC();
}

// The total includes the tax and the subtotal is what remains: 1100 with a tax of 100 gives 1000.
// Items and payments start empty and are added by the caller.
OrderDetail sale(const char* at, int64_t total, int64_t tax = 0)
{
    OrderDetail detail;
    detail.order.createdAt = utc(at);
    detail.order.totalMinor = total;
    detail.order.subtotalMinor = total - tax;
    detail.order.taxMinor = tax;
    detail.order.taxBp = 1000;
    detail.order.currencyCode = USD;
    detail.order.paymentStatusKey = QStringLiteral("paid");
    return detail;
}

// The quantity is in thousandths and the cost is for one whole unit. A milli of 2500 at a cost of
// 150 therefore costs 375, which leaves 225 of a 600 subtotal as gross profit. A null productId
// makes the line a custom amount.
OrderItemRow item(std::optional<QString> productId, const QString& name, int64_t milli, int64_t subtotal,
    std::optional<int64_t> cost = std::nullopt)
{
    OrderItemRow row;
    row.productId = std::move(productId);
    row.productNameI18n = { { QStringLiteral("en"), name } };
    row.quantityMilli = milli;
    row.subtotalMinor = subtotal;
    row.costMinorSnapshot = cost;
    row.packQty = 1;
    return row;
}

// The amount is what was handed over and the change is what went back, so 2000 with 900 change
// counts as 1100 in the payment rows.
OrderPaymentRow pay(const char* method, const QString& currency, int64_t amount, int64_t change = 0)
{
    OrderPaymentRow row;
    row.methodKey = QString::fromLatin1(method);
    row.currencyCode = currency;
    row.amountMinor = amount;
    row.changeMinor = change;
    return row;
}

// Two store days in Baghdad with a dollar shop: a taxed sale with awkward product names (a
// quote, a comma) and change given, and a custom amount paid partly in dinars.
ReportSnapshot fixture(bool withTax = true, bool mayReadProfit = true)
{
    // Dropping the tax changes the split but not the total, so this day's revenue is 11.00 with or
    // without it.
    OrderDetail first = sale("2025-03-01T09:00:00Z", 1100, withTax ? 100 : 0);
    first.items = { item(QStringLiteral("p1"), QStringLiteral("Tea \"Gold\""), 2500, 600, 150),
        item(QStringLiteral("p2"), QStringLiteral("Bread, white"), 1250, 400, 100) };
    first.payments = { pay("cash", USD, 2000, 900) };
    OrderDetail second = sale("2025-03-02T10:00:00Z", 987);
    // With no product id the row must read "Custom amount" and not this name. It has no cost
    // either, so its gross profit equals its revenue of 9.87.
    second.items = { item(std::nullopt, QStringLiteral("ignored"), 400, 987) };
    second.payments = { pay("gift", USD, 500), pay("cash", IQD, 65500) };
    ReportSnapshotInput input;
    input.mayReadProfit = mayReadProfit;
    input.orders = { first, second };
    input.primaryCode = USD;
    // Baghdad is three hours ahead of UTC, so the two sales fall at 12:00 and 13:00 local time,
    // one on each day of this range.
    input.range
        = resolveReportRange({ QStringLiteral("custom"), QStringLiteral("2025-03-01"), QStringLiteral("2025-03-02") },
            utc("2025-03-05T12:00:00Z"), QStringLiteral("Asia/Baghdad"));
    input.timeZone = QStringLiteral("Asia/Baghdad");
    return buildReportSnapshot(input);
}

ReportCsvLabels labels()
{
    ReportCsvLabels out = reportCsvLabels(ui::catalogueOf(nullptr));
    // The original function is copied out before the member is replaced, because the new one still
    // calls it for keys other than "gift". The leading minus in the gift label makes a label, and
    // not just typed text, pass through the formula guard.
    const auto plain = out.methodLabel;
    out.methodLabel = [plain](const QString& key) {
        return key == QLatin1String("gift") ? QStringLiteral("-Gift card") : plain(key);
    };
    return out;
}

// The rows as python3's csv module reads the file back.
std::vector<std::vector<QString>> readWithPython(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.csv"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the buffered bytes to disk, which has to happen before the other process
    // opens the file.
    file.close();
    QProcess python;
    // newline='' leaves the line breaks to the csv reader, and utf-8-sig drops the byte order
    // mark, which would otherwise stick to the first cell. JSON carries the cells back without a
    // second round of CSV parsing.
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import csv, json, sys\n"
                           "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                           "    print(json.dumps(list(csv.reader(f))))\n"),
            path });
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    std::vector<std::vector<QString>> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        std::vector<QString>& cells = rows.emplace_back();
        for (const QJsonValue& cell : row.toArray())
            cells.push_back(cell.toString());
    }
    return rows;
}

using Rows = std::vector<std::vector<QString>>;

TEST(ReportCsv, ASpreadsheetReadsTheCellsBack)
{
    const ReportSnapshot snapshot = fixture();
    const QString csv = buildReportCsv(snapshot, labels(), QStringLiteral("en"), QStringLiteral("=Shop, Ltd"));
    const QByteArray bytes = csvBytes(csv);
    // An empty row is a blank line between sections. The apostrophes are part of the data for this
    // reader, so they stay in the cells, while the quotes around "Bread, white" are gone. Dollar
    // amounts have two decimals and dinar amounts none.
    const Rows expected {
        { "Reports", "'=Shop, Ltd" },
        { "From", "2025-03-01" },
        { "To", "2025-03-02" },
        { "Currency", "USD" },
        {},
        { "Date", "Receipts", "Revenue", "Tax" },
        { "2025-03-01", "1", "11.00", "1.00" },
        { "2025-03-02", "1", "9.87", "0.00" },
        {},
        { "Product", "Quantity", "Revenue", "Gross profit" },
        { "Custom amount", "0.4", "9.87", "9.87" },
        { "Tea \"Gold\"", "2.5", "6.00", "2.25" },
        { "Bread, white", "1.25", "4.00", "2.75" },
        {},
        { "Payment method", "Currency", "Amount" },
        { "Cash", "USD", "11.00" },
        { "'-Gift card", "USD", "5.00" },
        { "Cash", "IQD", "65500" },
    };
    Rows readBack = readWithPython(bytes);
    // The sizes must agree before the loop, which indexes both lists by the length of the expected
    // one.
    ASSERT_EQ(readBack.size(), expected.size()) << csv.toStdString();
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(readBack[i], expected[i]);
    }

    EXPECT_TRUE(bytes.startsWith(QByteArray("\xEF\xBB\xBFReports,\"'=Shop, Ltd\"\r\nFrom,2025-03-01\r\n")));
    EXPECT_TRUE(bytes.endsWith(QByteArray("\r\n'-Gift card,USD,5.00\r\nCash,IQD,65500\r\n")));
    EXPECT_TRUE(csv.contains(QStringLiteral("\r\n\"Tea \"\"Gold\"\"\",2.5,6.00,2.25\r\n\"Bread, white\",1.25,")));
}

// Without tax the day rows have three cells; without profit the product rows too; an empty
// range still has every header, a row per day and the final line break.
TEST(ReportCsv, ColumnsFollowTheFigures)
{
    const QString noTax = buildReportCsv(fixture(false), labels(), QStringLiteral("en"), QString());
    EXPECT_TRUE(noTax.contains(QStringLiteral("\r\nDate,Receipts,Revenue\r\n2025-03-01,1,11.00\r\n")));
    const QString noProfit = buildReportCsv(fixture(true, false), labels(), QStringLiteral("en"), QString());
    EXPECT_TRUE(noProfit.contains(QStringLiteral("\r\nProduct,Quantity,Revenue\r\nCustom amount,0.4,9.87\r\n")));

    // No orders and a dinar currency, so each day reads 0 without decimals. The seven days count
    // back from 2025-03-05 and start at 2025-02-27. Blank lines still separate the sections when
    // they hold just a header.
    ReportSnapshotInput empty;
    empty.primaryCode = IQD;
    empty.range
        = resolveReportRange({ QStringLiteral("7d") }, utc("2025-03-05T12:00:00Z"), QStringLiteral("Asia/Baghdad"));
    const QString none
        = buildReportCsv(buildReportSnapshot(empty), labels(), QStringLiteral("en"), QStringLiteral("S"));
    EXPECT_EQ(none,
        QStringLiteral("Reports,S\r\nFrom,2025-02-27\r\nTo,2025-03-05\r\nCurrency,IQD\r\n\r\n"
                       "Date,Receipts,Revenue\r\n2025-02-27,0,0\r\n2025-02-28,0,0\r\n2025-03-01,0,0\r\n"
                       "2025-03-02,0,0\r\n2025-03-03,0,0\r\n2025-03-04,0,0\r\n2025-03-05,0,0\r\n\r\n"
                       "Product,Quantity,Revenue\r\n\r\nPayment method,Currency,Amount\r\n"));
}

TEST(ReportCsv, CellRules)
{
    // The value is an integer scaled by the digits, so 987 with 2 is 9.87. Small negatives need
    // care: -1 divided by 100 is 0, which would lose the sign. The smallest int64_t has no
    // positive counterpart, so plain negation would overflow.
    struct Fixed {
        int64_t value;
        int digits;
        const char* text;
    } fixed[] = { { 1500, 0, "1500" }, { 1500, 3, "1.500" }, { -1, 2, "-0.01" }, { 987, 2, "9.87" }, { -5, 2, "-0.05" },
        { 0, 2, "0.00" }, { -7, 0, "-7" }, { std::numeric_limits<int64_t>::min(), 2, "-92233720368547758.08" } };
    for (const Fixed& f : fixed)
        EXPECT_EQ(csvFixed(f.value, f.digits), QString::fromLatin1(f.text)) << f.value;

    // Quantities show at most the decimals they need: 0.0004 is under a thousandth and becomes 0,
    // while the zero in 10 must survive any trimming.
    struct Quantity {
        double quantity;
        const char* text;
    } quantities[] = { { 1.25, "1.25" }, { 10, "10" }, { 0.0004, "0" }, { 2.5, "2.5" }, { 3, "3" }, { 100.1, "100.1" },
        { -0.5, "-0.5" } };
    for (const Quantity& q : quantities)
        EXPECT_EQ(csvQuantity(q.quantity), QString::fromLatin1(q.text)) << q.quantity;

    // Just the first character decides, so "a=b" stays as it is. Tab and carriage return count as
    // dangerous starts too, and an empty cell gets no apostrophe.
    struct Guard {
        const char* in;
        const char* out;
    } guards[] = { { "=SUM(A1)", "'=SUM(A1)" }, { "+1", "'+1" }, { "-x", "'-x" }, { "@a", "'@a" }, { "\tx", "'\tx" },
        { "\rx", "'\rx" }, { "2025-03-01", "2025-03-01" }, { "IQD", "IQD" }, { "a=b", "a=b" }, { "", "" } };
    for (const Guard& g : guards)
        EXPECT_EQ(csvFormulaGuard(QString::fromLatin1(g.in)), QString::fromLatin1(g.out)) << g.in;

    // Quoting is separate from the guard, and a cell may need both, as "=Shop, Ltd" does above.
    // Inner quotes are doubled, and a space at either end is enough to need quotes.
    struct Field {
        const char* in;
        const char* out;
    } fields[] = { { "plain", "plain" }, { "a,b", "\"a,b\"" }, { "say \"hi\"", "\"say \"\"hi\"\"\"" },
        { "two\nlines", "\"two\nlines\"" }, { " lead", "\" lead\"" }, { "trail ", "\"trail \"" }, { "", "" } };
    for (const Field& f : fields)
        EXPECT_EQ(csvField(QString::fromLatin1(f.in)), QString::fromLatin1(f.out)) << f.in;

    // A currency registered from outside with a formula for its code is defused as well.
    ReportSnapshot snapshot = fixture();
    snapshot.payments = { { QStringLiteral("cash"), QStringLiteral("=EVIL"), 12, std::nullopt, std::nullopt } };
    EXPECT_TRUE(buildReportCsv(snapshot, labels(), QStringLiteral("en"), QString())
                    .endsWith(QStringLiteral("\r\nCash,'=EVIL,12\r\n")))
        << "an unknown currency's amount is its plain integer";
}

// The exporter offers the bytes as one CSV file and reports each ending of the sheet.
TEST(ReportCsv, TheExporterOffersOneCsvFile)
{
    // One sheet serves all four cases and collects their offers. The outcomes list is new for each
    // case and is compared right after the call, so the callback must have run exactly once by
    // then.
    auto sheet = std::make_shared<test::FakeShareSheet>();
    PlatformReportExporter exporter(sheet);
    struct Case {
        ShareResult result;
        ExportOutcome outcome;
    } cases[] = { { ShareResult::saved, ExportOutcome::saved }, { ShareResult::shared, ExportOutcome::shared },
        { ShareResult::dismissed, ExportOutcome::cancelled }, { ShareResult::failed, ExportOutcome::failed } };
    for (const Case& c : cases) {
        sheet->result = c.result;
        std::vector<ExportOutcome> outcomes;
        exporter.exportCsv(nullptr, QStringLiteral("a,b\r\n"), QStringLiteral("tarlex-2025-03-01_2025-03-31.csv"),
            QRect(10, 20, 30, 40), QStringLiteral("Reports · x"), [&](ExportOutcome o) { outcomes.push_back(o); });
        EXPECT_EQ(outcomes, std::vector<ExportOutcome> { c.outcome });
    }
    ASSERT_EQ(sheet->offers.size(), 4u);
    const SharedFile& file = sheet->offers.back().file;
    // The exporter adds the byte order mark itself, as the text passed in had none. The literal is
    // split because "a" is a hex digit and would otherwise be read as part of the \xBF escape.
    EXPECT_EQ(file.bytes,
        QByteArray("\xEF\xBB\xBF"
                   "a,b\r\n"));
    EXPECT_EQ(file.mimeType, QStringLiteral("text/csv"));
    EXPECT_EQ(file.fileName, QStringLiteral("tarlex-2025-03-01_2025-03-31.csv"));
    EXPECT_EQ(file.subject, QStringLiteral("Reports · x"));
    EXPECT_EQ(sheet->offers.back().origin, QRect(10, 20, 30, 40));
}

} // namespace

} // namespace report_csv_test
