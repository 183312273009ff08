/*
 * Drives AppButton widgets with synthetic mouse and key events and judges them by press counters,
 * focus, geometry and the colours they report. The colour table skips the widget and calls
 * appButtonColors directly with a theme, a variant, a busy flag and a state. In the widget tests a
 * root on the stack owns the buttons, so they go with it, and where a theme is applied this is
 * done before the first button is built. Sizes and focus are read only after the root is shown and
 * its events have been handled, because layouts and activation settle there.
 */
#include "ui/controls/app_button.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

#include <QApplication>

#include <gtest/gtest.h>

namespace app_button_test {

namespace {

using namespace tarlex::ui;

TEST(AppButton, BusyIgnoresInputAndKeepsItsColours)
{
    for (const AppButtonVariant variant : { AppButtonVariant::primary, AppButtonVariant::secondary,
             AppButtonVariant::tertiary, AppButtonVariant::danger }) {
        SCOPED_TRACE(int(variant));
        QWidget root;
        applyTheme(root, TarlexTheme::build(TarlexSurface::light, false));
        int pressed = 0;
        // The press counter is captured by reference, so it has to outlive the button's use inside
        // this round of the loop. The raw pointer needs no delete: root is the parent.
        auto* button = new AppButton(
            { .label = QStringLiteral("Save"), .onPressed = [&] { ++pressed; }, .variant = variant, .busy = true },
            &root);
        root.show();
        QTest::mouseClick(button, Qt::LeftButton);
        // The mouse and the keyboard reach a button by different paths, so both are tried before
        // the counter is read. Focus is set first so that Space meets the button as it would in
        // real use.
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        EXPECT_EQ(pressed, 0);
        EXPECT_TRUE(button->spinnerShown());
        const ButtonColors busy = button->currentColors();
        // The reference colours come from the same theme and variant, but with the busy flag false
        // and a default state. Equal fill and content mean that a busy button looks idle apart
        // from its spinner, rather than greyed.
        const ButtonColors idle = appButtonColors(themeOf(&root), variant, false, ButtonState {});
        EXPECT_EQ(busy.fill, idle.fill);
        EXPECT_EQ(busy.content, idle.content);
        // The same button must work again once it is no longer busy. This also shows that the zero
        // above came from the busy state and not from clicks that missed.
        button->setBusy(false);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(pressed, 1);
    }
}

TEST(AppButton, DisabledAndDangerLooks)
{
    const TarlexTheme light = TarlexTheme::build(TarlexSurface::light, false);
    const TarlexTheme dark = TarlexTheme::build(TarlexSurface::dark, false);
    const TarlexPalette& lp = light.palette();
    const TarlexPalette& dp = dark.palette();
    // Also used by the busy row at the end of the table, which expects the full foreground and not
    // the muted colour at 0.75 alpha: busy outranks disabled when the colours are chosen.
    const ButtonState disabled { .disabled = true };
    struct Case {
        const char* name;
        ButtonColors colors;
        QColor fill;
        QColor content;
    } cases[] = {
        { "disabled primary", appButtonColors(light, AppButtonVariant::primary, false, disabled), lp.muted,
            withAlpha(lp.mutedForeground, 0.75) },
        { "disabled secondary", appButtonColors(light, AppButtonVariant::secondary, false, disabled),
            QColor(Qt::transparent), withAlpha(lp.mutedForeground, 0.75) },
        { "disabled danger", appButtonColors(light, AppButtonVariant::danger, false, disabled), lp.muted,
            withAlpha(lp.mutedForeground, 0.75) },
        { "danger on light", appButtonColors(light, AppButtonVariant::danger, false, {}), lp.tint(lp.destructive, 0.1),
            lp.dangerForeground },
        { "danger on dark", appButtonColors(dark, AppButtonVariant::danger, false, {}), dp.tint(dp.destructive, 0.2),
            dp.dangerForeground },
        { "busy tertiary on dark", appButtonColors(dark, AppButtonVariant::tertiary, true, disabled),
            QColor(Qt::transparent), dp.foreground },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // QColor compares its components, so two colours of alpha 0 can differ in red, green and
        // blue though both paint nothing. Any fully transparent fill is therefore turned into
        // Qt::transparent before the comparison.
        EXPECT_EQ(c.colors.fill.alpha() == 0 ? QColor(Qt::transparent) : c.colors.fill, c.fill);
        EXPECT_EQ(c.colors.content, c.content);
    }
    // The state lies in an overlay of the destructive colour above the fill, twice as strong when
    // pressed (0.16) as when hovered (0.08).
    const ButtonColors pressed = appButtonColors(light, AppButtonVariant::danger, false, { .pressed = true });
    EXPECT_EQ(pressed.overlay, withAlpha(lp.destructive, 0.16));
    const ButtonColors hovered = appButtonColors(light, AppButtonVariant::danger, false, { .hovered = true });
    EXPECT_EQ(hovered.overlay, withAlpha(lp.destructive, 0.08));
}

TEST(AppButton, SizesWidthAndExpand)
{
    QWidget root;
    applyTheme(root, TarlexTheme::build(TarlexSurface::light, false));
    root.resize(400, 300);
    auto* column = new QVBoxLayout(&root);
    auto* word
        = new AppButton({ .label = QStringLiteral("Ok"), .onPressed = [] {}, .size = AppButtonSize::pos }, &root);
    auto* expanded = new AppButton({ .label = QStringLiteral("Pay"), .onPressed = [] {}, .expand = true }, &root);
    auto* intrinsic = new AppButton({ .label = QStringLiteral("Pay"), .onPressed = [] {} }, &root);
    // No onPressed is given here, and that alone makes the button disabled, as checked below.
    auto* disabled = new AppButton({ .label = QStringLiteral("Save") }, &root);
    column->addWidget(word, 0, Qt::AlignLeft);
    // Added without an alignment, so the layout may stretch it across the column. The others are
    // aligned left, which keeps them at the width they ask for.
    column->addWidget(expanded);
    column->addWidget(intrinsic, 0, Qt::AlignLeft);
    column->addWidget(disabled, 0, Qt::AlignLeft);
    root.show();
    tarlex::test::drainEvents();
    EXPECT_EQ(word->height(), 56);
    // The width has a floor equal to the height, so a label as short as "Ok" still gives a target
    // of at least 56 by 56.
    EXPECT_GE(word->width(), 56);
    EXPECT_EQ(expanded->height(), 48);
    const QMargins margins = column->contentsMargins();
    // The expanded button fills what the margins leave: in a root 400 wide with margins of 10 on
    // both sides it would be 380.
    EXPECT_EQ(expanded->width(), root.width() - margins.left() - margins.right());
    EXPECT_LT(intrinsic->width(), expanded->width());
    EXPECT_FALSE(disabled->isEnabled());
    tarlex::testing::saveScreenGrab(root, QStringLiteral("app_buttons"));
}

TEST(AppButton, AutofocusTakesTheFocusWhenShown)
{
    QWidget root;
    auto* layout = new QHBoxLayout(&root);
    // Created and laid out before the autofocus button, so plain tab order would favour this one.
    // The focus landing on the other is then the work of autofocus.
    auto* other = new AppButton({ .label = QStringLiteral("Delete"), .onPressed = [] {} }, &root);
    int cancelled = 0;
    auto* cancel = new AppButton(
        { .label = QStringLiteral("Cancel"), .onPressed = [&] { ++cancelled; }, .autofocus = true }, &root);
    layout->addWidget(other);
    layout->addWidget(cancel);
    root.show();
    // A widget has the focus only in an active window, so going on without activation would fail
    // for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancel->hasFocus(); }, 1000));
    // The key goes to whatever holds the focus, not to the cancel button by name, so the count
    // confirms the focus a second time.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(cancelled, 1);
}

// The label never breaks onto a second line: at the width the button asks for it is shown
// whole, and a layout that squeezes the button gets it cut with an ellipsis on one line.
TEST(AppButton, LabelStaysOnOneLine)
{
    struct Case {
        const char* name;
        QString label;
        bool rtl;
    };
    for (const Case& c : { Case { "latin", QStringLiteral("Add a person"), false },
             Case { "arabic", QString::fromUtf8("إضافة شخص"), true } }) {
        SCOPED_TRACE(c.name);
        QWidget root;
        applyTheme(root, TarlexTheme::build(TarlexSurface::light, c.rtl));
        root.setLayoutDirection(c.rtl ? Qt::RightToLeft : Qt::LeftToRight);
        auto* button = new AppButton({ .label = c.label, .onPressed = [] {}, .icon = 0xE3D4 }, &root);
        button->resize(button->sizeHint());
        EXPECT_EQ(button->shownLabel(), c.label);
        // Half the wanted width plus 20 is too narrow for any hint above 40: a hint of 160 leaves
        // 100.
        button->resize(button->sizeHint().width() / 2 + 20, button->height());
        const QString cut = button->shownLabel();
        EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
        // The shortened text must fit between the paddings. The icon's room is not subtracted, so
        // this is an upper bound and not the exact space for the label.
        EXPECT_LE(button->fontMetrics().horizontalAdvance(cut),
            button->width() - 2 * appButtonPadding(AppButtonSize::normal));
    }
}

} // namespace

} // namespace app_button_test
