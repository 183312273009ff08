/*
 * Splits the test page into two steps: one gathers the settings as finished text, the other lays
 * that text out with fixed samples of letters, digits and fonts. The sample receipt takes another
 * path: its fixed items become cart lines, the cart computes the totals, and those totals feed the
 * receipt model beside the same items. Cart lines and receipt items are matched by position, so
 * both loops must walk the items in one order. No state is kept between calls.
 */
#include "platform/printing/test_page.h"

#include "core/money/checked_math.h"
#include "core/receipt/model.h"
#include "core/sale/cart.h"

#include <QTimeZone>

#include <array>

namespace tarlex::printing {

namespace {

// Isolates for rows of mixed direction; what one of the first two opens, the third must close.
const QChar kFirstStrongIsolate(0x2068);
const QChar kLeftToRightIsolate(0x2066);
const QChar kPopIsolate(0x2069);

// USB and serial share one label. There is no default case: `ble` and a value outside the list
// both end at the return after the switch.
QString connectionGroupLabel(PrinterConnection connection, const AppLocalizations& l)
{
    switch (connection) {
    case PrinterConnection::system:
        return l.printingGroupSystem();
    case PrinterConnection::network:
        return l.printingGroupNetwork();
    case PrinterConnection::usb:
    case PrinterConnection::serial:
        return l.printingGroupUsb();
    case PrinterConnection::bluetooth:
        return l.printingGroupBluetooth();
    case PrinterConnection::ble:
        break;
    }
    return l.printingGroupBle();
}

// For the dialog and share kinds the mode is named in the print language; the other kinds show the
// saved label.
QString printerValue(const SavedPrinter& printer, const AppLocalizations& l)
{
    switch (printer.kind) {
    case PrinterKind::dialog:
        return l.printingModeSystem();
    case PrinterKind::share:
        return l.printingModeShare();
    default:
        return printer.label;
    }
}

// Direction follows the text itself, so an Arabic or Kurdish sample runs right to left even on an
// English page.
std::shared_ptr<const PrintBlock> scriptLine(const QString& text)
{
    return block<PText>(text, PAlign::start, 0, 400, PrintFont::text, PDir::auto_);
}

std::shared_ptr<const PrintBlock> dashedRule()
{
    return block<PDivider>(true, 0.25, 1.5);
}

struct SampleItem {
    LocalizedText names;
    // Whole numbers, so price times quantity stays exact; the cart and the receipt get it as a
    // double.
    int64_t quantity;
    int64_t unitPriceMinor;
};

std::array<SampleItem, 3> sampleItems()
{
    // The five texts are told apart by position only: English, German, Arabic, then the two
    // Kurdish forms. Swapping two would still compile and print the wrong language.
    auto names = [](const char* en, const char* de, const char* ar, const char* ckb, const char* kmr) {
        return LocalizedText { { QStringLiteral("en"), QString::fromUtf8(en) },
            { QStringLiteral("de"), QString::fromUtf8(de) }, { QStringLiteral("ar"), QString::fromUtf8(ar) },
            { QStringLiteral("ckb"), QString::fromUtf8(ckb) }, { QStringLiteral("kmr"), QString::fromUtf8(kmr) } };
    };
    // Before tax the three come to 12500 + 2 × 1500 + 4250 = 19750.
    return { {
        { names("Anbar rice 5 kg", "Anbar-Reis 5 kg", "رز عنبر 5 كغم", "برنجی عەنبەر 5 کگم", "برنجێ عەنبەر 5 کگم"), 1,
            12500 },
        { names("Kali milk 1 L", "Kali-Milch 1 l", "حليب كالي 1 لتر", "شیری کاڵی 1 لیتر", "شیرێ کالی 1 لیتر"), 2,
            1500 },
        { names("Mahmood tea 500 g", "Mahmood-Tee 500 g", "شاي محمود 500 غم", "چای مەحموود 500 گم",
              "چایا مەحموود 500 گم"),
            1, 4250 },
    } };
}

// round(total × 10^digits × 1,000,000 ÷ rate), halves up; exact in 128 bits.
int64_t secondaryTotal(int64_t totalMinor, int digits, int64_t rateMicros)
{
    // Wide because a total of 10^13 times 1,000,000 is 10^19, beyond int64's limit of about 9.2 ×
    // 10^18. The rate must be above zero; the caller tests that.
    const Int128 numerator = checkedMul128(checkedMul128(totalMinor, 1000000), pow10Int64(digits));
    const Int128 divisor = static_cast<Int128>(rateMicros) * 2;
    // Half is added before dividing, with both sides doubled so that an odd rate loses nothing.
    // For a total of 19750, two digits and a rate of 1310000000, (2 × 1975000000000 + 1310000000)
    // ÷ 2620000000 is about 1508.1, giving 1508.
    const Int128 doubled = checkedAdd128(checkedMul128(numerator, 2), rateMicros);
    Int128 quotient = doubled / divisor;
    // Division cuts toward zero, but rounding halves up needs the floor: -7 ÷ 6 gives -1 with
    // remainder -1 and is lowered to -2.
    if (doubled % divisor < 0)
        --quotient;
    return narrowToInt64(quotient);
}

} // namespace

// Codes must match exactly: `ar-IQ` would come back unchanged.
QString printLanguageName(const QString& code)
{
    if (code == QLatin1String("ar"))
        return QStringLiteral("العربية");
    if (code == QLatin1String("ckb"))
        return QStringLiteral("کوردی (سۆرانی)");
    if (code == QLatin1String("kmr"))
        return QStringLiteral("کوردی (بادینی)");
    if (code == QLatin1String("en"))
        return QStringLiteral("English");
    if (code == QLatin1String("de"))
        return QStringLiteral("Deutsch");
    return code;
}

TestPageData testPageData(const SavedPrinter& printer, const PrintLabels& labels, const QString& currencyCode,
    const QDateTime& printedAt, PaperSize paper, const QString& storeName, const QString& timeZone)
{
    const AppLocalizations& l = labels.l10n();
    TestPageData data;
    data.storeName = storeName;
    data.printedAt = printedAt;
    data.timeZone = timeZone;
    // 1234500 minor units are 12345 in a currency with two minor digits and 1234500 in one with
    // none.
    data.sampleMoney = labels.money(1234500, currencyCode);

    // A printer's name may be in another script than the page; isolated, it cannot reorder what
    // surrounds it.
    data.rows.emplace_back(l.kitchenDeviceLink(), kFirstStrongIsolate + printerValue(printer, l) + kPopIsolate);
    QString connection = connectionGroupLabel(printer.connection, l);
    // An absent detail and an empty one are treated alike, which avoids a dangling separator.
    if (printer.detail && !printer.detail->isEmpty())
        connection += QStringLiteral(" · ") + kLeftToRightIsolate + *printer.detail + kPopIsolate;
    data.rows.emplace_back(l.printingTestConnectionRow(), connection);
    data.rows.emplace_back(l.printingPaperTitle(), labels.paper(paper));
    // The cut and feed rows are left out for a printer that cannot open a drawer.
    if (printer.canOpenDrawer()) {
        data.rows.emplace_back(l.printingTestCutRow(), printer.cutAfterPrint ? l.commonYes() : l.commonNo());
        data.rows.emplace_back(l.printingFeedTitle(), QString::number(printer.feedLines));
    }
    data.rows.emplace_back(l.printingCopies(), QString::number(printer.copies));
    data.rows.emplace_back(l.printingLanguage(), printLanguageName(labels.locale()));
    return data;
}

PrintBlocks testPageBlocks(const TestPageData& data, const PrintLabels& labels, const std::optional<PrintLogo>& logo)
{
    const AppLocalizations& l = labels.l10n();
    PrintBlocks blocks;
    if (logo)
        blocks.push_back(block<PLogo>(*logo, 1.5));
    blocks.push_back(block<PText>(l.printingTestTitle(), PAlign::center, 3, 700, PrintFont::text, PDir::doc));
    blocks.push_back(block<PText>(printText(data.storeName), PAlign::center, 1, 600, PrintFont::text, PDir::auto_));
    blocks.push_back(block<PText>(l.printingTestOk(), PAlign::center, -1, 400, PrintFont::text, PDir::doc));
    blocks.push_back(dashedRule());
    blocks.push_back(block<PText>(l.printingTestLetters(), PAlign::start, 0, 600, PrintFont::text, PDir::doc));
    // The spaced letters show isolated shapes; the phrases after them show joined ones, lam-alef
    // included.
    blocks.push_back(scriptLine(QStringLiteral("ا ب ت ث ج ح خ د ذ ر ز س ش ص ض ط ظ ع غ ف ق ك ل م ن ه و ي ء ة ى")));
    blocks.push_back(scriptLine(QStringLiteral("السلام عليكم — لا إله — المجموع الكلي")));
    blocks.push_back(scriptLine(QStringLiteral("ە ڕ ڵ ێ ۆ پ چ ژ گ ک ڤ ی")));
    blocks.push_back(scriptLine(QStringLiteral("کڕیار · هەڵوەشێنراوە · پارەی گەڕاوە · چاپکەر · ڤێ")));
    blocks.push_back(block<PText>(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz äöüß"),
        PAlign::start, 0, 400, PrintFont::text, PDir::ltr));
    blocks.push_back(block<PText>(QStringLiteral("0123456789"), PAlign::start, 0, 400, PrintFont::numeric, PDir::ltr));
    blocks.push_back(block<PText>(QStringLiteral("INV-A7-000123"), PAlign::start, 0, 400, PrintFont::mono, PDir::ltr));
    blocks.push_back(block<PText>(data.sampleMoney, PAlign::start, 0, 400, PrintFont::numeric, PDir::ltr));
    blocks.push_back(dashedRule());
    blocks.push_back(block<PText>(l.printingTestRuler(), PAlign::start, -1.5, 400, PrintFont::text, PDir::doc));
    blocks.push_back(block<PGap>(1));
    blocks.push_back(block<PRuler>());
    blocks.push_back(dashedRule());
    blocks.push_back(block<PText>(l.printingTestSettings(), PAlign::start, 0, 600, PrintFont::text, PDir::doc));
    for (const auto& [label, value] : data.rows)
        blocks.push_back(block<PPair>(label, value, PValue::text, 0, 400));
    blocks.push_back(
        block<PPair>(l.expensesDate(), labels.dayTime(data.printedAt, data.timeZone), PValue::time, 0, 400));
    blocks.push_back(block<PGap>(8));
    return blocks;
}

ReceiptDoc sampleReceipt(const SampleReceiptInput& input)
{
    // Zero and negative rates become 0; 1900 passes as it is.
    const int64_t taxBp = input.taxBp < 1 ? 0 : input.taxBp;
    const std::array<SampleItem, 3> items = sampleItems();
    std::vector<CartLine> lines;
    for (size_t i = 0; i < items.size(); ++i) {
        CartLine line;
        line.id = QString::number(i);
        line.productId = line.id;
        line.nameI18n = items[i].names;
        line.unitPriceMinor = items[i].unitPriceMinor;
        line.quantity = static_cast<double>(items[i].quantity);
        line.taxBp = taxBp;
        line.packQty = 1;
        lines.push_back(line);
    }
    CartSettings settings;
    settings.taxInclusive = input.taxInclusive;
    const CartTotals totals = computeTotals(lines, settings);

    BuildReceiptInput receipt;
    receipt.locale = input.languageCode;
    receipt.store = input.store;
    receipt.minorDigitsOf = input.minorDigitsOf;
    if (input.cashierName)
        receipt.cashier = ReceiptCashierInput { *input.cashierName };

    ReceiptOrderInput& order = receipt.order;
    order.invoiceNumber = QStringLiteral("INV-000123");
    // Written in UTC: 15:00 in a zone three hours ahead becomes 12:00:00.000Z.
    order.createdAtIso = input.at.toUTC().toString(Qt::ISODateWithMs);
    order.currencyCode = input.currencyCode;
    order.subtotalMinor = totals.subtotalMinor;
    order.taxMinor = totals.taxMinor;
    order.taxBp = singleTaxBp(totals).value_or(0);
    order.totalMinor = totals.totalMinor;
    order.rateMicros = input.rateMicros;
    order.paymentStatusKey = QStringLiteral("paid");
    // A second total needs both a currency and a rate of at least 1, since the rate is the
    // divisor. Without a digits function, two digits are assumed.
    if (input.secondaryCurrencyCode && input.rateMicros && *input.rateMicros >= 1) {
        const int digits = input.minorDigitsOf ? input.minorDigitsOf(*input.secondaryCurrencyCode) : 2;
        order.secondaryCurrencyCode = input.secondaryCurrencyCode;
        order.secondaryTotalMinor = secondaryTotal(totals.totalMinor, digits, *input.rateMicros);
    }

    for (size_t i = 0; i < items.size(); ++i) {
        ReceiptItemInput item;
        item.nameI18n = items[i].names;
        item.quantity = static_cast<double>(items[i].quantity);
        item.unitPriceMinor = items[i].unitPriceMinor;
        item.subtotalMinor = items[i].unitPriceMinor * items[i].quantity;
        item.sortOrder = static_cast<int64_t>(i);
        // Index i fits only while the cart returns its lines in the order they were given.
        item.taxBp = totals.lines[i].taxBp;
        item.taxMinor = totals.lines[i].taxMinor;
        receipt.items.push_back(item);
    }

    ReceiptPaymentInput cash;
    cash.methodKey = QStringLiteral("cash");
    cash.currencyCode = input.currencyCode;
    cash.amountMinor = 25000;
    cash.tenderedMinor = 25000;
    // With no tax the change is 25000 - 19750 = 5250; tax added on top lowers it.
    cash.changeMinor = 25000 - totals.totalMinor;
    cash.changeCurrencyCode = input.currencyCode;
    receipt.payments.push_back(cash);
    return buildReceipt(receipt);
}

} // namespace tarlex::printing
