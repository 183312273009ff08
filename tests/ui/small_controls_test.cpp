/*
 * Exercises the choice pill, the avatar, the left-to-right label and the section card as live
 * widgets, reading state, colours and geometry back through their accessors. Where the theme
 * matters, it is applied to a root widget first and the control is then created as that root's
 * child. Initials and avatar colours are checked as plain functions of a name, while one test
 * paints the avatar into an image and measures its pixels. The tests share no state, so they can
 * run in any order.
 */
#include "ui/controls/app_button.h"
#include "ui/controls/avatar.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/section_card.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/screen_grab.h"

#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace small_controls_test {

namespace {

using namespace tarlex::ui;

TEST(KChoicePill, CheckReplacesTheLeadingDotAndDisabledFades)
{
    QWidget root;
    applyTheme(root, TarlexTheme::build(TarlexSurface::light, false));
    // The fill is read right after each setSelected, with no event loop in between, so motion is
    // turned off to keep a running transition from showing up as a colour between card and
    // primary.
    setReduceMotion(root, true);
    int taps = 0;
    auto* pill = new KChoicePill(
        { .onTap = [&] { ++taps; }, .label = QStringLiteral("Kg"), .leadingDot = QColor(Qt::red) }, &root);
    root.show();
    EXPECT_FALSE(pill->checkShown());
    EXPECT_EQ(pill->fillColor(), paletteOf(&root).card);
    pill->setSelected(true);
    EXPECT_TRUE(pill->checkShown());
    EXPECT_EQ(pill->fillColor(), paletteOf(&root).primary);
    pill->setSelected(false);
    EXPECT_FALSE(pill->checkShown());
    // The pill is unselected here. The click must reach onTap once and leave the selection alone,
    // so an owner that wants a tap to select has to call setSelected itself.
    QTest::mouseClick(pill, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(pill->selected()) << "the owner decides what a tap selects";
    EXPECT_GE(pill->sizeHint().height(), 44);

    // Without an onTap the pill is disabled, and it fades to 0.45.
    KChoicePill idle({ .label = QStringLiteral("Off") }, &root);
    EXPECT_DOUBLE_EQ(idle.opacity(), 0.45);
    EXPECT_FALSE(idle.isEnabled());
    // This pill has no onTap either, yet being selected keeps it at full opacity, so a fixed
    // choice stays readable.
    KChoicePill chosen({ .selected = true, .label = QStringLiteral("On") }, &root);
    EXPECT_DOUBLE_EQ(chosen.opacity(), 1.0);
}

TEST(Avatar, InitialsOfNames)
{
    // The zero-width non-joiner stands between the two initials, because adjacent Arabic letters
    // would otherwise join into one connected shape.
    const QString zwnj(QChar(0x200C));
    struct Case {
        const char* name;
        QString input;
        QString initials;
    } cases[] = {
        { "two latin words with blanks around", QStringLiteral("  sara   khalil "), QStringLiteral("S") + zwnj + "K" },
        { "three words keep the first two", QStringLiteral("ali omar hasan"), QStringLiteral("A") + zwnj + "O" },
        { "one word", QStringLiteral("nour"), QStringLiteral("N") },
        { "empty", QString(), QStringLiteral("?") },
        { "blank", QStringLiteral(" \t "), QStringLiteral("?") },
        { "definite article", QString::fromUtf8("الحسن"), QString::fromUtf8("ح") },
        { "alef lam alone", QString::fromUtf8("ال"), QString::fromUtf8("ا") },
        { "surrogate pair", QString::fromUtf8("𝒜lpha beta"), QString::fromUtf8("𝒜") + zwnj + "B" },
    };
    // The article is dropped only when letters follow it: "الحسن" gives "ح", but "ال" alone keeps
    // its alef. The script capital A takes two QChars, so an initial is a whole code point and not
    // the first QChar.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(initialsOfName(c.input), c.initials);
    }
}

TEST(Avatar, ColourIsAFixedHashOfTheName)
{
    // h = ("A"=65) % 6 = 5; "B" 66 % 6 = 0; "AB" = 65*31+66 = 2081 % 6 = 5.
    EXPECT_EQ(avatarColor(QStringLiteral("A")), QColor::fromRgba(0xFF1E3A5F));
    EXPECT_EQ(avatarColor(QStringLiteral("B")), QColor::fromRgba(0xFF1E40AF));
    EXPECT_EQ(avatarColor(QStringLiteral("AB")), avatarColor(QStringLiteral("A")));
    // By the same arithmetic the leading space counts: 32*31+65 = 1057, and 1057 % 6 = 1, whereas
    // "A" gives 5.
    EXPECT_NE(avatarColor(QStringLiteral(" A")), avatarColor(QStringLiteral("A"))) << "the name is not trimmed";
    KAvatar avatar(QStringLiteral("Sara Khalil"), 40);
    EXPECT_EQ(avatar.size(), QSize(40, 40));
    EXPECT_EQ(avatar.accessibleName(), QStringLiteral("Sara Khalil"));
}

// The initials stand inside the mark: two wide Arabic letters ("صش" of a pharmacy's name) at
// the Latin size ran past the shop's 32 px square on both sides.
TEST(KAvatar, TheInitialsStandInsideTheMarkInEveryScript)
{
    QWidget root;
    applyTheme(root, TarlexTheme::build(TarlexSurface::light, true));
    for (const QString& name : { QStringLiteral("Mohammed Waleed"), QStringLiteral("صيدلية الشفاء"),
             QStringLiteral("مكتبة مطبعة"), QStringLiteral("دەرمانخانەی شیفا") }) {
        SCOPED_TRACE(name.toStdString());
        auto* mark = new KAvatar(name, 32, true, std::nullopt, &root);
        QImage image(mark->size(), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels. Clearing it to transparent, whose channels read 0,
        // keeps leftover memory from passing for bright ink.
        image.fill(Qt::transparent);
        mark->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Both bounds start outside the image, left at its width and right at -1, so a scan that
        // finds no ink leaves right negative and the assertion below stops the test.
        int left = image.width();
        int right = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qRed(image.pixel(x, y)) > 230 && qGreen(image.pixel(x, y)) > 230
                    && qBlue(image.pixel(x, y)) > 230) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, 0) << "the initials are drawn";
        // Together these bounds ask for two clear columns on each side: in an image 32 wide the
        // ink must lie within columns 2 to 29.
        EXPECT_GE(left, 2);
        EXPECT_LE(right, image.width() - 3);
        delete mark;
    }
}

TEST(LtrText, LeftToRightAgainstTheReadingStart)
{
    QWidget rtl;
    rtl.setLayoutDirection(Qt::RightToLeft);
    LtrText phone(QStringLiteral("0770 123 4567"), {}, &rtl);
    EXPECT_EQ(phone.layoutDirection(), Qt::LeftToRight);
    // The text runs left to right, but the label still lines up with the side where its
    // right-to-left parent starts reading. Masking with the flag leaves vertical alignment out of
    // the check.
    EXPECT_TRUE(phone.alignment() & Qt::AlignRight);
    EXPECT_EQ(phone.textFormat(), Qt::PlainText);
    QWidget ltr;
    LtrText code(QStringLiteral("TRX-1A2B"), { .mono = true }, &ltr);
    EXPECT_TRUE(code.alignment() & Qt::AlignLeft);
}

TEST(SectionCard, HeaderOnlyWithTitleOrTrailingAndTheTrailingWraps)
{
    QWidget root;
    applyTheme(root, TarlexTheme::build(TarlexSurface::light, false));
    root.resize(1000, 400);
    root.show();
    {
        SCOPED_TRACE("subtitle only");
        auto* child = new QLabel(QStringLiteral("content"));
        SectionCard card({ .subtitle = QStringLiteral("ignored") }, child, &root);
        // A child created after its parent was shown stays hidden until it is shown itself.
        card.show();
        card.resize(300, card.heightForWidth(300));
        EXPECT_FALSE(card.headerShown());
        // With no header above it, the content starts right at the 16 px padding; a subtitle by
        // itself reserves no space.
        EXPECT_EQ(child->y(), 16);
    }
    {
        SCOPED_TRACE("title and button");
        auto* button = new AppButton(
            { .label = QStringLiteral("Print"), .onPressed = [] {}, .variant = AppButtonVariant::tertiary });
        SectionCard card(
            { .title = QStringLiteral("Today's sales, all branches and registers together"), .trailing = button },
            new QLabel(QStringLiteral("x")), &root);
        card.show();
        card.resize(900, card.heightForWidth(900));
        EXPECT_TRUE(card.headerShown());
        EXPECT_FALSE(card.trailingWrapped());
        // QRect::right() is the last column inside the rectangle, hence the extra 1: 900 - 16 - 1
        // = 883.
        EXPECT_EQ(button->geometry().right(), 900 - 16 - 1);
        // The same card is narrowed, not rebuilt, so wrapping has to be worked out again on
        // resize. The button then sits wholly below the title.
        card.resize(260, card.heightForWidth(260));
        EXPECT_TRUE(card.trailingWrapped());
        EXPECT_GT(button->y(), card.titleLabel()->geometry().bottom());
    }
}

} // namespace

} // namespace small_controls_test
