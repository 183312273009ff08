// Mixed-direction lines as Qt lays them out: values inside messages keep their own order
// and signs, a line takes its language's direction whatever its first letter, and editors
// align by what is typed. Visual order is read from QTextLayout, the layout Qt paints with.
#include "core/money/format.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/tarlex_style.h"
#include "ui/text_direction.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace text_direction_test {

namespace {

using namespace tarlex::ui;

const QString FSI = QString(QChar(0x2068));
const QString PDI = QString(QChar(0x2069));

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

tarlex::AppLocalizations catalogue(const char* lang)
{
    return tarlex::lookupAppLocalizations(tarlex::AppLocale(QString::fromLatin1(lang)));
}

bool rtlLanguage(const std::string& lang)
{
    return lang == "ar" || lang == "ckb" || lang == "kmr";
}

// One laid-out line: where each character is drawn, left to right.
struct Laid {
    QString visual; // the characters by their place on the line, invisible marks left out
    std::vector<double> centre; // the centre of each logical character (marks: -1)

    // The middle of where `part` is drawn (its logical characters).
    double xOf(const QString& text, const QString& part) const
    {
        const qsizetype at = text.indexOf(part);
        EXPECT_GE(at, 0) << part.toStdString();
        double sum = 0;
        int n = 0;
        for (qsizetype i = at; i >= 0 && i < at + part.size(); ++i) {
            if (centre[size_t(i)] >= 0) {
                sum += centre[size_t(i)];
                ++n;
            }
        }
        return n ? sum / n : -1;
    }
};

Laid layOut(const QString& text, Qt::LayoutDirection direction)
{
    QTextLayout layout(text, QFont());
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    Laid laid;
    std::vector<std::pair<double, QChar>> placed;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.category() == QChar::Other_Format) {
            laid.centre.push_back(-1);
            continue;
        }
        // Just inside the character's trailing edge, on the side its glyph lies. Right after an
        // isolate mark the cursor stands ambiguously between two runs, so there the edge of
        // the next character, which touches this one, is read instead.
        const auto format = [&](qsizetype k) { return text[k].category() == QChar::Other_Format; };
        const bool afterMark = i == 0 || format(i - 1);
        double centre;
        if (afterMark && i + 1 < text.size() && !format(i + 1)) {
            const double nextLeading = line.cursorToX(int(i + 1), QTextLine::Leading);
            const double nextTrailing = line.cursorToX(int(i + 1), QTextLine::Trailing);
            centre = nextLeading + (nextTrailing > nextLeading ? -1.0 : 1.0);
        } else {
            const double leading = line.cursorToX(int(i), QTextLine::Leading);
            const double trailing = line.cursorToX(int(i), QTextLine::Trailing);
            centre = trailing + (trailing > leading ? -1.0 : 1.0);
        }
        laid.centre.push_back(centre);
        placed.emplace_back(centre, c);
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& p : placed)
        laid.visual.append(p.second);
    return laid;
}

// Values that a message puts into a line of the other direction keep their order, their
// signs and their place; the line's own words stay where the language puts them.
TEST(MessageValues, KeepTheirOrderAndSignsInEveryLanguage)
{
    const QString when = s("2026.12.29 02:39");
    const QString name = s("أحمد كريم");
    const struct {
        const char* lang;
        const char* what;
        QString text;
        QString shownAsIs; // a left-to-right run that must read so on the line
        QString first; // drawn first in reading order (right in RTL) ...
        QString later; // ... before this
    } cases[] = {
        { "ar", "void banner", catalogue("ar").ordersVoidedBy(name, when), when, when, name },
        { "ckb", "void banner", catalogue("ckb").ordersVoidedBy(s("Rawand Aziz"), when), when, when, s("Rawand Aziz") },
        { "kmr", "void banner", catalogue("kmr").ordersVoidedBy(name, when), when, when, name },
        { "ar", "negative rounding", catalogue("ar").moneyRoundingAmount(s("-1,225")), s("-1,225"), s("تقريب"),
            s("-1,225") },
        { "ckb", "positive rounding", catalogue("ckb").moneyRoundingAmount(s("+225")), s("+225"), s("خڕکردنەوە"),
            s("+225") },
        { "ar", "receipt number", catalogue("ar").ordersVoidDone(s("R-0012")), s("R-0012"), s("تم"), s("R-0012") },
        { "ar", "dollars", catalogue("ar").moneyRoundingAmount(tarlex::formatMoney(500, s("USD"), s("ar"))), s("S$"),
            s("تقريب"), s("US$") },
        { "ckb", "a whole tender", tarlex::formatMoney(500, s("USD"), s("ckb")), s("S$"), s("5.00"), s("US$") },
        { "ar", "tax line", catalogue("ar").ordersTaxOn(s("1,000 IQD"), s("5")), s("5%"), s("5%"), s("1,000 IQD") },
        { "ckb", "tax line", catalogue("ckb").ordersTaxOn(s("1,000 IQD"), s("5")), s("5%"), s("5%"), s("1,000 IQD") },
        { "ar", "discount", catalogue("ar").promotionsDiscountPercent(s("10")), s("−10%"), {}, {} },
        { "ar", "file type", catalogue("ar").backupChooseFile(), s(".tarlex"), s("اختر"), s(".tarlex") },
        { "ckb", "file type", catalogue("ckb").backupImportText(), s(".tarlex"), s("فایلێکی"), s(".tarlex") },
        { "en", "Arabic name", catalogue("en").ordersVoidedBy(name, when), when, when, name },
        { "de", "Arabic name", catalogue("de").ordersVoidedBy(name, when), when, when, name },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.what + ": " + c.text.toStdString());
        const bool rtl = rtlLanguage(c.lang);
        // As a label guesses it (first strong letter) and as the language lays it out.
        for (const Qt::LayoutDirection direction :
            { Qt::LayoutDirectionAuto, rtl ? Qt::RightToLeft : Qt::LeftToRight }) {
            const Laid laid = layOut(c.text, direction);
            EXPECT_TRUE(laid.visual.contains(c.shownAsIs)) << laid.visual.toStdString();
            if (c.first.isEmpty())
                continue;
            const double first = laid.xOf(c.text, c.first);
            const double later = laid.xOf(c.text, c.later);
            if (rtl)
                EXPECT_GT(first, later);
            else
                EXPECT_LT(first, later);
        }
    }
}

TEST(MessageValues, IsolatedOnlyWhereTheyCouldBeReordered)
{
    const QString arabicName = s("أحمد كريم");
    const QString latinName = s("Rawand Aziz");
    const QString amount = s("1,225 IQD");
    // Arabic script in Arabic, Latin in English: nothing to isolate.
    EXPECT_FALSE(catalogue("ar").ordersVoidedBy(arabicName, s("أمس")).contains(FSI));
    EXPECT_EQ(catalogue("en").ordersVoidDone(s("R-0012")), s("Receipt R-0012 voided."));
    // The other script, digits or signs: between FSI and PDI, once.
    EXPECT_TRUE(catalogue("ar").ordersVoidDone(amount).contains(FSI + amount + PDI));
    EXPECT_TRUE(catalogue("ckb").ordersVoidedBy(latinName, s("x")).contains(FSI + latinName + PDI));
    EXPECT_TRUE(catalogue("en").ordersVoidDone(arabicName).contains(FSI + arabicName + PDI));
    const QString already = QChar(0x2066) + amount + PDI;
    const QString twice = catalogue("ar").ordersVoidDone(already);
    EXPECT_TRUE(twice.contains(already));
    EXPECT_EQ(twice.count(PDI), 1);
    // An isolate that closes before the end does not count as wrapping the whole value.
    const QString partly = QChar(0x2066) + s("12") + PDI + s(" IQD");
    EXPECT_TRUE(catalogue("ar").ordersVoidDone(partly).contains(FSI + partly + PDI));
}

// What a widget draws, and the same text drawn by Qt in a given direction at the same place.
QImage drawn(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

// The same text drawn by a label that cannot guess otherwise: a direction mark in front (zero
// width) makes its direction, and its side is named absolutely.
QImage reference(const QLabel& label, Qt::LayoutDirection direction, Qt::Alignment side)
{
    const QChar mark(direction == Qt::RightToLeft ? 0x200F : 0x200E);
    QLabel copy(mark + label.text(), label.parentWidget());
    copy.setTextFormat(Qt::PlainText);
    copy.setFont(label.font());
    copy.setPalette(label.palette());
    copy.setLayoutDirection(direction);
    copy.setAlignment(side | Qt::AlignAbsolute | Qt::AlignVCenter);
    copy.resize(label.size());
    return drawn(copy);
}

struct Screen {
    explicit Screen(bool rtl)
    {
        applyTheme(window, TarlexTheme::build(TarlexSurface::light, rtl));
        window.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        window.resize(500, 300);
    }
    QLabel* label(const QString& text)
    {
        auto* l = new QLabel(text, &window);
        l->setStyle(&style);
        l->setTextFormat(Qt::PlainText);
        l->setAutoFillBackground(false);
        l->resize(400, 40);
        return l;
    }
    TarlexStyle style;
    QWidget window;
};

// A Kurdish line that starts with a Latin word reads right to left and starts on the right;
// an amount reads left to right but stands where the language starts a line.
TEST(LabelLines, ALeftToRightValueStartsWhereTheScreensLinesStart)
{
    Screen screen(true);
    QLabel* label = screen.label(s("1 USD = 1,530 IQD"));
    label->setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(drawn(*label), reference(*label, Qt::LeftToRight, Qt::AlignRight | Qt::AlignAbsolute));
    label->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    EXPECT_EQ(drawn(*label), reference(*label, Qt::LeftToRight, Qt::AlignLeft | Qt::AlignAbsolute));
}

TEST(LabelLines, TakeTheLanguagesDirectionAndSide)
{
    const struct {
        bool rtl;
        QString text;
        Qt::LayoutDirection expected;
        Qt::Alignment side;
    } cases[] = {
        { true, catalogue("ckb").lockForgot(), Qt::RightToLeft, Qt::AlignRight },
        { true, catalogue("ckb").staffPinEnter(), Qt::RightToLeft, Qt::AlignRight },
        { true, s("1 USD = 1,530 IQD"), Qt::LeftToRight, Qt::AlignRight },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Screen screen(c.rtl);
        QLabel* label = screen.label(c.text);
        const QImage shown = drawn(*label);
        EXPECT_EQ(shown, reference(*label, c.expected, c.side | Qt::AlignAbsolute));
        const Qt::LayoutDirection other = c.expected == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
        EXPECT_NE(shown, reference(*label, other, c.side | Qt::AlignAbsolute));
    }
}

// The columns a line of text inks between the rows [top, bottom) of `image`: its first and
// last, or -1 where the band holds none.
std::pair<int, int> inkedColumns(const QImage& image, int top, int bottom)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = top; y < bottom; ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return { first, last };
}

// A wrapped right-to-left paragraph starts every line at the label's start side: the space the
// line was broken at belongs at its end (Qt's own drawing kept it at the start, so all lines
// but the last stood a space away from the edge). Left to right the same holds.
TEST(LabelLines, AWrappedParagraphStartsEachLineAtItsStart)
{
    for (const bool rtl : { true, false }) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        Screen screen(rtl);
        const QString text
            = rtl ? s("البحث أولًا، الدفعة والصلاحية، والباركود") : s("Search first, the batch and expiry, barcodes");
        QLabel* label = screen.label(text);
        QFont font = label->font();
        font.setPixelSize(16);
        label->setFont(font);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->resize(150, 120);
        const QImage image = drawn(*label);
        const int line = QFontMetrics(fontForText(font, text)).lineSpacing();
        const auto [firstStart, firstEnd] = inkedColumns(image, 0, line);
        const auto [secondStart, secondEnd] = inkedColumns(image, line, 2 * line);
        ASSERT_GE(firstStart, 0);
        ASSERT_GE(secondStart, 0) << "the text wraps";
        if (rtl)
            EXPECT_NEAR(firstEnd, secondEnd, 2) << "both lines end on the right, where they start";
        else
            EXPECT_NEAR(firstStart, secondStart, 2);
    }
}

// Empty fields put the cursor where the language starts a line; typed text aligns by its own
// direction, in one-line and in multi-line fields.
TEST(Editors, AlignByTheTextsDirection)
{
    for (const int lines : { 1, 3 }) {
        SCOPED_TRACE(lines);
        Screen screen(true);
        auto* field = new KTextField({ .label = s("ملاحظة"), .maxLines = lines }, &screen.window);
        field->resize(400, 140);
        screen.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen.window));
        field->input()->setFocus();
        tarlex::test::drainEvents();
        const auto cursorX
            = [&] { return field->input()->inputMethodQuery(Qt::ImCursorRectangle).toRectF().center().x(); };
        const double middle = field->input()->width() / 2.0;
        EXPECT_GT(cursorX(), middle) << "empty: cursor on the right";
        // Typed as a keyboard sends Arabic letters: key events carrying the text.
        for (const QChar c : s("شكرا لكم"))
            QTest::sendKeyEvent(QTest::Click, field->input(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        tarlex::test::drainEvents();
        EXPECT_GT(cursorX(), middle) << "Arabic text ends on the left, starts on the right";
        QTest::keyClick(field->input(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field->input(), s("Thanks 12"));
        tarlex::test::drainEvents();
        EXPECT_LT(cursorX(), middle) << "Latin text starts on the left";
        if (lines == 1) {
            EXPECT_TRUE(field->lineEdit()->alignment() & Qt::AlignLeft);
        } else {
            EXPECT_EQ(field->textEdit()->document()->defaultTextOption().textDirection(), Qt::LeftToRight);
        }
    }
}

// An Arabic name inside a Latin screen is shaped by the Arabic face (final ي keeps its dots),
// not by what the Latin face falls back to; Latin texts keep the Latin face first.
TEST(TextDirection, ArabicNamesInLatinScreensTakeTheArabicFace)
{
    QFont latin;
    latin.setFamilies({ qtFamilyName(kFamilySans), qtFamilyName(kFamilyArabic) });
    EXPECT_EQ(fontForText(latin, s("نقي 500")).families().front(), qtFamilyName(kFamilyArabic));
    EXPECT_EQ(fontForText(latin, s("Paracetamol 500")), latin);
    QFont arabic;
    arabic.setFamilies({ qtFamilyName(kFamilyArabic), qtFamilyName(kFamilySans) });
    EXPECT_EQ(fontForText(arabic, s("نقي")), arabic);
}

TEST(TextDirection, LineDirectionRule)
{
    EXPECT_EQ(lineDirection(s("PINەکەت لەبیر چوو؟"), Qt::RightToLeft), Qt::RightToLeft);
    EXPECT_EQ(lineDirection(s("Forgot PIN?"), Qt::RightToLeft), Qt::LeftToRight);
    EXPECT_EQ(lineDirection(s("بنادول 500 added"), Qt::LeftToRight), Qt::LeftToRight);
    EXPECT_EQ(lineDirection(s("بنادول 500"), Qt::LeftToRight), Qt::RightToLeft);
    EXPECT_EQ(lineDirection(s("-1,225"), Qt::RightToLeft), Qt::LeftToRight);
    EXPECT_EQ(ownTextDirection(QString(), Qt::RightToLeft), Qt::RightToLeft);
    EXPECT_EQ(ownTextDirection(s("12 شكرا"), Qt::LeftToRight), Qt::RightToLeft);
    EXPECT_EQ(ownTextDirection(QChar(0x2066) + s("abc") + PDI + s(" شكرا"), Qt::LeftToRight), Qt::RightToLeft);
}

} // namespace

} // namespace text_direction_test
