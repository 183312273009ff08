/*
 * Exercises the building blocks of the settings screens by laying them out in real windows and
 * reading back geometry, texts, accessibility roles and callbacks. Nearly every test goes through
 * one helper that themes a window, adds the widget under test and runs pending events, so that
 * sizes and deletions are final before anything is checked. Tables of cases repeat a check for
 * widths, directions or selections, with a fresh window for each case. The last tests compare the
 * icons with the bundled font and save pictures of a whole page in light and dark, in both
 * directions.
 */
#include "core/errors.h"
#include "core/state/provider.h"
#include "core/state/provider_container.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/notices.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/motion.h"
#include "ui/settings/choice_list.h"
#include "ui/settings/info_row.h"
#include "ui/settings/settings_group.h"
#include "ui/settings/settings_icons.h"
#include "ui/settings/settings_page.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRawFont>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace settings_kit_test {

namespace {

using namespace tarlex;
using namespace tarlex::ui;

// A themed top-level window holding one column, where the widgets under test are placed. The
// window is owned here and owns its layout and children, so pointers returned by add() die with
// this object.
struct Window {
    explicit Window(QSize size = { 800, 600 }, Qt::LayoutDirection direction = Qt::LeftToRight,
        TarlexSurface surface = TarlexSurface::light)
        : widget(std::make_unique<QWidget>())
    {
        // The direction goes in twice, into the theme and onto the widget, and the two must agree
        // for the right-to-left cases to be mirrored throughout.
        applyTheme(*widget, TarlexTheme::build(surface, direction == Qt::RightToLeft));
        widget->setLayoutDirection(direction);
        // Set before anything is added, so that sheets and notices find reduced motion already on
        // when they open.
        setReduceMotion(*widget, true);
        widget->resize(size);
        layout = new QVBoxLayout(widget.get());
        // Without margins a row added to the column is exactly as wide as the window, which the
        // width tests rely on.
        layout->setContentsMargins(0, 0, 0, 0);
        widget->show();
    }
    // Puts a widget in the column and settles, so the caller can read its geometry at once. The
    // layout makes the window the widget's parent, whatever parent it was created with.
    template <class W> W* add(W* w)
    {
        // A page fills the window; anything else keeps its own height.
        const bool page = qobject_cast<SettingsPage*>(w) != nullptr;
        layout->addWidget(w, page ? 1 : 0);
        // The stretch takes up the spare height below the widget. Without it a lone row could be
        // pulled taller than its own height, and checks such as the one against the tile's minimum
        // height would measure the window instead.
        if (!page) {
            layout->addStretch(1);
        }
        settle();
        return w;
    }
    void settle() const
    {
        tarlex::test::drainEvents();
        // Objects given to deleteLater() outside a running event loop are not removed by plain
        // event processing. Sending the deferred deletions explicitly makes closed sheets and
        // hidden notices really go before the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Returns the text of the notice now shown in this window, or an empty string when there is
    // none. Call settle() first, as the tests do, so that a notice just shown or hidden is
    // accounted for.
    QString notice() const
    {
        QWidget* pill = notice_detail::shownPill(*widget);
        return pill != nullptr ? pill->findChild<QLabel*>(QStringLiteral("notice-message"))->text() : QString();
    }
    std::unique_ptr<QWidget> widget;
    QVBoxLayout* layout;
};

// Makes a plain row with an icon and a title. It has no onTap, so it is neither a button nor
// focusable and shows no chevron.
QWidget* tile(QWidget& parent, const QString& title)
{
    return new SettingsTile({ .icon = icons::copy.codePoint, .title = title }, &parent);
}

// Dividers number one less than the rows: three rows give two, one row gives none, and an empty
// group gives none rather than minus one.
TEST(SettingsKit, GroupDividersSitBetweenRowsIndentedFromTheStart)
{
    struct Case {
        int rows;
        Qt::LayoutDirection direction;
        std::size_t dividers;
    };
    for (const Case& c : { Case { 1, Qt::LeftToRight, 0 }, Case { 3, Qt::LeftToRight, 2 },
             Case { 3, Qt::RightToLeft, 2 }, Case { 0, Qt::LeftToRight, 0 } }) {
        SCOPED_TRACE(::testing::Message() << c.rows << " rows, rtl " << (c.direction == Qt::RightToLeft));
        Window window({ 500, 400 }, c.direction);
        std::vector<QWidget*> rows;
        for (int i = 0; i < c.rows; ++i) {
            rows.push_back(tile(*window.widget, QStringLiteral("Row %1").arg(i)));
        }
        auto* group = window.add(new SettingsGroup(QStringLiteral("Device"), rows, window.widget.get()));
        EXPECT_EQ(group->titleLabel()->text(), QStringLiteral("Device"));
        EXPECT_EQ(group->titleLabel()->accessibleDescription(), QStringLiteral("heading"));
        const std::vector<SettingsDivider*> dividers = group->dividers();
        ASSERT_EQ(dividers.size(), c.dividers);
        for (SettingsDivider* divider : dividers) {
            const QRect line = divider->line();
            // The indent is cut from the start side alone. In left-to-right the line begins at the
            // indent and runs to the right edge; in right-to-left it begins at 0 and stops short
            // of the right edge by the same amount.
            EXPECT_EQ(line.width(), divider->width() - SettingsGroup::kDividerIndent);
            if (c.direction == Qt::RightToLeft) {
                EXPECT_EQ(line.left(), 0);
            } else {
                EXPECT_EQ(line.left(), SettingsGroup::kDividerIndent);
            }
        }
        // Every divider lies between two rows, none before the first or after the last.
        const auto children = group->card()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        // A group without rows may leave the card without children, and front() and back() must
        // not be called on an empty list.
        if (!children.isEmpty()) {
            EXPECT_EQ(qobject_cast<SettingsDivider*>(children.front()), nullptr);
            EXPECT_EQ(qobject_cast<SettingsDivider*>(children.back()), nullptr);
        }
    }
}

TEST(SettingsKit, TileShowsOneSecondLineAndOnlyATappableTileIsAButtonWithAChevron)
{
    struct Case {
        const char* name;
        QString subtitle;
        bool widget;
        bool tappable;
        Qt::LayoutDirection direction;
    };
    // The cases cover both sources of the second line at once, the text alone, and neither. The
    // last one adds a tap in right-to-left, where the chevron has to change both its glyph and its
    // side.
    for (const Case& c : { Case { "both", QStringLiteral("Text"), true, true, Qt::LeftToRight },
             Case { "text", QStringLiteral("Text"), false, false, Qt::LeftToRight },
             Case { "neither", QString(), false, false, Qt::LeftToRight },
             Case { "rtl tappable", QString(), false, true, Qt::RightToLeft } }) {
        SCOPED_TRACE(c.name);
        Window window({ 500, 300 }, c.direction);
        QLabel* own = c.widget ? new QLabel(QStringLiteral("Own"), window.widget.get()) : nullptr;
        int taps = 0;
        auto* t = window.add(new SettingsTile(
            { .icon = icons::copy.codePoint,
                .title = QStringLiteral("Printer"),
                .subtitle = c.subtitle,
                .subtitleWidget = own,
                .onTap = c.tappable ? std::function<void()>([&taps] { ++taps; }) : std::function<void()>() },
            window.widget.get()));
        // When a text and a widget are both given, the widget wins: no label in the tile may still
        // carry the text, and the spoken text joins the title with the widget's own words.
        if (c.widget) {
            EXPECT_EQ(t->subtitleShown(), own);
            for (const QLabel* label : t->findChildren<QLabel*>()) {
                EXPECT_NE(label->text(), QStringLiteral("Text"));
            }
            EXPECT_EQ(t->spokenText(), QStringLiteral("Printer, Own"));
        } else if (!c.subtitle.isEmpty()) {
            ASSERT_NE(t->subtitleShown(), nullptr);
            EXPECT_EQ(qobject_cast<QLabel*>(t->subtitleShown())->text(), c.subtitle);
        } else {
            EXPECT_EQ(t->subtitleShown(), nullptr);
            // Without a second line the tile falls back to its minimum height and the title is
            // centred in it. One pixel of tolerance absorbs the rounding of whole-number centres.
            EXPECT_EQ(t->height(), SettingsTile::kMinHeight);
            const QRect title = t->titleLabel()->geometry();
            EXPECT_NEAR(title.center().y(), t->height() / 2, 1);
        }
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(t);
        ASSERT_NE(node, nullptr);
        // The role follows from whether onTap holds a function. An empty std::function makes the
        // tile static text, so a screen reader does not announce a button that does nothing.
        EXPECT_EQ(node->role(), c.tappable ? QAccessible::Button : QAccessible::StaticText);
        if (c.tappable) {
            ASSERT_NE(t->chevron(), nullptr);
            const char32_t glyph
                = c.direction == Qt::RightToLeft ? icons::chevronLeft.codePoint : icons::chevronRight.codePoint;
            EXPECT_EQ(t->chevron()->text(), iconText(glyph));
            // The chevron stands at the end of the line.
            if (c.direction == Qt::RightToLeft) {
                EXPECT_LT(t->chevron()->geometry().center().x(), t->titleLabel()->geometry().left());
            } else {
                EXPECT_GT(t->chevron()->geometry().center().x(), t->titleLabel()->geometry().right());
            }
            // The click lands in the middle of the tile, away from the chevron, so the whole
            // surface has to react and not just the arrow.
            QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(t->width() / 2, t->height() / 2));
            EXPECT_EQ(taps, 1);
        } else {
            EXPECT_EQ(t->chevron(), nullptr);
            // A tile that cannot be tapped stays out of the Tab order.
            EXPECT_EQ(t->focusPolicy(), Qt::NoFocus);
        }
    }
}

TEST(SettingsKit, InfoRowStandsSideBySideFrom520AndStacksBelow)
{
    // 520 and 519 sit on either side of the switch, so the bound itself belongs to the
    // side-by-side form. 800 and 300 check the same rules well away from it.
    for (const int width : { 520, 519, 800, 300 }) {
        SCOPED_TRACE(width);
        Window window({ width, 200 });
        auto* row = window.add(
            new InfoRow({ .label = QStringLiteral("Version"), .value = QStringLiteral("1.4.2") }, window.widget.get()));
        // The row decides by its width, so this must equal the window's width before the branches
        // below mean anything.
        ASSERT_EQ(row->width(), width);
        const QRect label = row->labelWidget()->geometry();
        const QRect value = row->valueWidget()->geometry();
        if (width >= 520) {
            EXPECT_TRUE(row->sideBySide());
            // The label takes 36 % of the row, rounded: 520 * 0.36 = 187.2 gives 187, and 800
            // gives 288.
            EXPECT_EQ(label.width(), qRound(width * 0.36));
            // QRect::right() is the last pixel inside the rectangle, so + 1 steps to the first one
            // outside and 12 is the gap. Stacked rows count the same way from bottom(), with a gap
            // of 2.
            EXPECT_EQ(value.left(), label.right() + 1 + 12);
            // The value starts above the label's lower edge, so the two share a line instead of
            // one following the other.
            EXPECT_LT(value.top(), label.bottom());
        } else {
            EXPECT_FALSE(row->sideBySide());
            EXPECT_EQ(value.top(), label.bottom() + 1 + 2);
        }
        EXPECT_GE(row->height(), InfoRow::kMinHeight);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(row);
        // A screen reader gets label and value as one name, in both arrangements.
        EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Version: 1.4.2"));
    }
}

TEST(SettingsKit, InfoRowCodeIsMonospacedAndShrinksButNeverGrows)
{
    const QString code = QStringLiteral("0198f3c2-7a41-7d2e-9b10-4c5e6f7a8b9c");
    for (const int width : { 300, 900 }) {
        SCOPED_TRACE(width);
        Window window({ width, 200 });
        auto* row = window.add(new InfoRow(
            { .label = QStringLiteral("Install id"), .value = code, .ltr = true, .code = true }, window.widget.get()));
        auto* fitted = qobject_cast<FittedText*>(row->valueWidget());
        ASSERT_NE(fitted, nullptr);
        // The text stays whole at either width. A code that is too long is drawn smaller, not
        // shortened, so it can still be read in full.
        EXPECT_EQ(fitted->text(), code);
        // At 300 the 36 characters do not fit and the scale drops below 1. At 900 there is room to
        // spare, yet the scale stops at exactly 1.
        if (width == 300) {
            EXPECT_LT(fitted->scale(), 1.0);
        } else {
            EXPECT_DOUBLE_EQ(fitted->scale(), 1.0);
        }
    }
}

TEST(SettingsKit, CopyPutsTheValueOnTheClipboardAndSaysSoOncePerPress)
{
    Window window;
    auto* row = window.add(
        new InfoRow({ .label = QStringLiteral("Device code"), .value = QStringLiteral("K7-204"), .copyable = true },
            window.widget.get()));
    ASSERT_NE(row->copyButton(), nullptr);
    EXPECT_EQ(row->copyButton()->toolTip(), QStringLiteral("Copy"));
    // A known text goes in first, so finding the device code afterwards proves that the press put
    // it there.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(row->copyButton(), Qt::LeftButton);
    window.settle();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("K7-204"));
    EXPECT_EQ(window.notice(), QStringLiteral("Copied"));
    // The first notice is removed, and seen to be gone, before the second press. Otherwise a
    // leftover from the first press would pass for the second one.
    hideNotice(window.widget.get());
    window.settle();
    EXPECT_EQ(window.notice(), QString());
    QTest::mouseClick(row->copyButton(), Qt::LeftButton);
    window.settle();
    EXPECT_EQ(window.notice(), QStringLiteral("Copied"));

    // A row that has left the screen copies without a notice.
    hideNotice(window.widget.get());
    window.settle();
    row->hide();
    // copy() is called directly because the row and its button are hidden and can no longer be
    // clicked.
    row->copy();
    window.settle();
    EXPECT_EQ(window.notice(), QString());
}

TEST(SettingsKit, ChoiceSheetCompletesWithTheTappedValueOrNoneWhenDismissed)
{
    const std::vector<ChoiceOption<QString>> options { { QStringLiteral("receipt"), QStringLiteral("Receipt printer") },
        { QStringLiteral("p1"), QStringLiteral("Kitchen"), icons::copy.codePoint },
        { QStringLiteral("off"), QStringLiteral("Not on this device") } };
    struct Case {
        const char* name;
        std::optional<QString> selected;
        int tap; // -1: dismiss
        std::optional<QString> result;
    };
    // "gone" matches no option, so no row may be marked, and the dismissal must give no value.
    // Tapping the option already chosen still completes with it, as the second case shows.
    for (const Case& c : { Case { "no match", QStringLiteral("gone"), -1, std::nullopt },
             Case { "tap selected", QStringLiteral("p1"), 1, QStringLiteral("p1") },
             Case { "tap other", QStringLiteral("p1"), 2, QStringLiteral("off") } }) {
        SCOPED_TRACE(c.name);
        Window window({ 800, 600 });
        int calls = 0;
        // The start value differs from every expected result, so a dismissal that reports
        // std::nullopt can be told from a callback that never ran.
        std::optional<QString> result = QStringLiteral("untouched");
        AdaptiveSheet* sheet = showChoiceSheet<QString>(window.widget.get(),
            { QStringLiteral("Bar"), QStringLiteral("Pick one"), options, c.selected },
            [&](std::optional<QString> value) {
                ++calls;
                result = value;
            });
        ASSERT_NE(sheet, nullptr);
        window.settle();
        auto* list = sheet->findChild<ChoiceList*>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->hintLabel()->text(), QStringLiteral("Pick one"));
        EXPECT_LE(sheet->panelGeometry().width(), 440);
        int checks = 0;
        for (ChoiceRow* row : list->rows()) {
            checks += row->check() != nullptr ? 1 : 0;
            // With "p1" chosen, the row labelled Kitchen alone must be selected. With "gone" the
            // label compared is empty, which no row has, so every row is expected to be
            // unselected.
            EXPECT_EQ(row->selected(), c.selected && row->label() == (*c.selected == u"p1" ? u"Kitchen" : u""));
            EXPECT_GE(row->height(), ChoiceRow::kMinHeight);
        }
        EXPECT_EQ(checks, c.selected == u"p1" ? 1 : 0);
        if (c.tap < 0) {
            QTest::keyClick(sheet, Qt::Key_Escape);
        } else {
            // tap is an index into the options: 1 is "p1" and 2 is "off". The rows are expected in
            // the order the options were given.
            ChoiceRow* row = list->rows().at(static_cast<std::size_t>(c.tap));
            QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        }
        window.settle();
        // Exactly one call is expected, whether the sheet closes by a tap or by Escape, so a
        // caller may act on the result without guarding against a second one.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(result, c.result);
    }
}

TEST(SettingsKit, SelectPillIsAnExclusiveChoiceDisabledWithoutACallback)
{
    Window window;
    KChoicePill* on = makeSelectPill(
        true, [] {}, QStringLiteral("80 mm"), window.widget.get());
    // An empty callback disables the pill, since a press would have nobody to tell. The first
    // pill's callback does nothing either, but it exists, and that is enough to enable it.
    KChoicePill* off = makeSelectPill(false, {}, QStringLiteral("58 mm"), window.widget.get());
    EXPECT_TRUE(on->options().exclusive);
    EXPECT_TRUE(on->selected());
    EXPECT_FALSE(on->options().leadingIcon.has_value());
    EXPECT_TRUE(on->options().trailing.isEmpty());
    EXPECT_TRUE(on->isEnabled());
    EXPECT_FALSE(off->isEnabled());
}

TEST(SettingsKit, BottomButtonSpansACompactPageAndStandsAtTheEndOfAWideOne)
{
    struct Case {
        int width;
        Qt::LayoutDirection direction;
    };
    // 599 is the last compact width and 600 the first that is not. 1200 is there for a bar with
    // room beyond the 760 limit, and 900 repeats the wide form in right-to-left.
    for (const Case& c : { Case { 599, Qt::LeftToRight }, Case { 600, Qt::LeftToRight }, Case { 1200, Qt::LeftToRight },
             Case { 900, Qt::RightToLeft } }) {
        SCOPED_TRACE(::testing::Message() << c.width << " rtl " << (c.direction == Qt::RightToLeft));
        Window window({ c.width, 700 }, c.direction);
        auto* page = window.add(new SettingsPage(
            { .title = QStringLiteral("Store"),
                .bottomButton
                = [](QWidget& parent) { return new AppButton({ .label = QStringLiteral("Save") }, &parent); },
                .children
                = [](QWidget& parent,
                      const KPageLayout&) { return std::vector<QWidget*> { tile(parent, QStringLiteral("A")) }; } },
            window.widget.get()));
        window.settle();
        QWidget* bar = page->bottomBar();
        AppButton* button = page->bottomButton();
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(button, nullptr);
        // The bar ends on the page's last pixel row, which is height - 1 because QRect::bottom()
        // lies inside the rectangle.
        EXPECT_EQ(bar->geometry().bottom(), page->page()->height() - 1);
        const QRect at = button->geometry();
        const int side = static_cast<int>(pageGutter(formFactorOf(c.width)));
        if (c.width < 600) {
            EXPECT_EQ(at.left(), side);
            EXPECT_EQ(at.right(), bar->width() - side - 1);
        } else {
            const int room = bar->width() - 2 * side;
            // On a wide page the button lines up with the edge of a centred column of at most 760,
            // not with the edge of the window. A room of 1000 leaves 240 over, so the button moves
            // in by a further 120; a room of 760 or less adds nothing.
            const int extra = room > 760 ? (room - 760) / 2 : 0;
            EXPECT_LT(at.width(), 300);
            if (c.direction == Qt::RightToLeft) {
                EXPECT_EQ(at.left(), side + extra);
            } else {
                EXPECT_EQ(at.right(), bar->width() - side - extra - 1);
            }
        }
    }
    Window window({ 800, 600 });
    auto* plain = window.add(new SettingsPage({ .title = QStringLiteral("About") }, window.widget.get()));
    // Without a bottomButton builder no bar is made at all, so callers must expect null here.
    EXPECT_EQ(plain->bottomBar(), nullptr);
}

// Builds the same page once with a loading view and once with an error view and compares the
// column heights, so a page does not jump when loading fails.
TEST(SettingsKit, PageStateKeepsItsHeightWhateverItHolds)
{
    std::vector<int> heights;
    for (const bool failed : { false, true }) {
        Window window({ 800, 700 });
        auto* page = window.add(new SettingsPage(
            { .title = QStringLiteral("Sync"),
                .children =
                    [failed](QWidget& parent, const KPageLayout&) {
                        // The cast gives both branches of the conditional a common type;
                        // ErrorView* and LoadingView* do not convert to each other.
                        QWidget* inner = failed ? static_cast<QWidget*>(new ErrorView(
                                             {}, {}, [] {}, &parent))
                                                : new LoadingView({}, std::chrono::milliseconds(0), &parent);
                        return std::vector<QWidget*> { new SettingsPageState(inner, &parent) };
                    } },
            window.widget.get()));
        window.settle();
        auto* state = page->findChild<SettingsPageState*>();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->width(), page->column()->width());
        heights.push_back(page->column()->height());
        EXPECT_EQ(state->height(), SettingsPageState::kHeight);
    }
    EXPECT_EQ(heights[0], heights[1]);
}

// The default differs from the override used below, so a read that missed the test's container
// would show up as "default".
const state::Provider<QString> shopNameProvider([](state::Ref&) { return QStringLiteral("default"); });

TEST(SettingsKit, ScopedSheetsReadTheOpenersContainerAlsoWhenNested)
{
    // Declared before the window and so destroyed after it: the widgets hold a scope that refers
    // to this container and must not outlive it.
    state::ProviderContainer container(
        { shopNameProvider.overrideWithValue(QStringLiteral("Corner Shop")) }, { .scheduler = [](auto) {} });
    Window window({ 900, 700 });
    auto* screen = window.add(new QWidget(window.widget.get()));
    auto* inner = new QWidget(screen);
    // The scope is attached to the screen, not to the window. A lookup climbs the parents, so
    // inner finds the container while the window above the screen finds none.
    attachContainerScope(*screen, container);
    EXPECT_EQ(containerScopeOf(inner), &container);
    EXPECT_EQ(containerScopeOf(window.widget.get()), nullptr);
    // A missing scope is reported when the builder is made, at the opener, and not later when a
    // sheet tries to build its content.
    EXPECT_THROW(scopedBuilder(window.widget.get(), {}), StateError);

    QString outerRead;
    QString nestedRead;
    AdaptiveSheetOptions outer;
    outer.builder = scopedBuilder(inner, [&](state::ProviderContainer& c, QWidget& parent, AdaptiveSheet&) {
        outerRead = c.read(shopNameProvider);
        auto* body = new QLabel(QStringLiteral("outer"), &parent);
        body->setObjectName(QStringLiteral("outer-body"));
        return body;
    });
    AdaptiveSheet* first = showAdaptiveSheet(inner, std::move(outer));
    window.settle();
    EXPECT_EQ(outerRead, QStringLiteral("Corner Shop"));
    auto* body = first->findChild<QLabel*>(QStringLiteral("outer-body"));
    ASSERT_NE(body, nullptr);
    // The body lives in the sheet and not under the screen in the code that made it, yet it must
    // find the same container. The nested sheet depends on this, as its opener is this body.
    EXPECT_EQ(containerScopeOf(body), &container);

    AdaptiveSheetOptions nested;
    nested.builder = scopedBuilder(body, [&](state::ProviderContainer& c, QWidget& parent, AdaptiveSheet&) {
        nestedRead = c.read(shopNameProvider);
        return new QLabel(QStringLiteral("nested"), &parent);
    });
    // Opened from inside the first sheet, so the container has to be handed on a second time.
    showAdaptiveSheet(body, std::move(nested));
    window.settle();
    EXPECT_EQ(nestedRead, QStringLiteral("Corner Shop"));
}

TEST(SettingsKit, GlyphsAreTheNamedGlyphsOfTheCommittedFont)
{
    QFile map(QStringLiteral(":/fonts/lucide/codepoints.json"));
    ASSERT_TRUE(map.open(QIODevice::ReadOnly));
    const QJsonObject codePoints = QJsonDocument::fromJson(map.readAll()).object();
    const QRawFont font(QStringLiteral(":/fonts/lucide/lucide.ttf"), 20);
    for (const TarlexIcon& icon : icons::settingsAll) {
        SCOPED_TRACE(icon.glyphName);
        // A name missing from the map yields -1, which no code point equals, so a misspelt or
        // removed glyph name fails here. The next check asks the font itself, since a name in the
        // map does not prove that the font can draw it.
        EXPECT_EQ(codePoints.value(QString::fromLatin1(icon.glyphName)).toInt(-1), static_cast<int>(icon.codePoint));
        EXPECT_TRUE(font.supportsCharacter(icon.codePoint));
    }
}

TEST(SettingsKit, GrabsOfAKitPage)
{
    for (const bool dark : { false, true }) {
        for (const bool rtl : { false, true }) {
            Window window({ 900, 720 }, rtl ? Qt::RightToLeft : Qt::LeftToRight,
                dark ? TarlexSurface::dark : TarlexSurface::light);
            auto* page = window.add(new SettingsPage(
                { .title = QStringLiteral("Device"),
                    .subtitle = QStringLiteral("This till and how it behaves"),
                    .bottomButton
                    = [](QWidget& parent) { return new AppButton({ .label = QStringLiteral("Save") }, &parent); },
                    .children =
                        [](QWidget& parent, const KPageLayout&) {
                            auto* badge = new StatusBadge(StatusTone::ok, QStringLiteral("On"), std::nullopt, &parent);
                            std::vector<QWidget*> rows { new SettingsTile(
                                                             { .icon = icons::copy.codePoint,
                                                                 .title = QStringLiteral("Printer"),
                                                                 .subtitle = QStringLiteral("Network · 192.168.1.40"),
                                                                 .badge = badge,
                                                                 .onTap = [] {} },
                                                             &parent),
                                tile(parent, QStringLiteral("Scanner")) };
                            // Both info rows go into one plain widget, so the group below sees a
                            // single row and puts no divider between them.
                            auto* facts = new QWidget(&parent);
                            auto* column = new QVBoxLayout(facts);
                            column->addWidget(new InfoRow(
                                { .label = QStringLiteral("Version"), .value = QStringLiteral("1.4.2"), .ltr = true },
                                facts));
                            column->addWidget(new InfoRow({ .label = QStringLiteral("Install id"),
                                                              .value = QStringLiteral("0198f3c2-7a41-7d2e-9b10"),
                                                              .code = true,
                                                              .copyable = true },
                                facts));
                            return std::vector<QWidget*> { new SettingsGroup(QStringLiteral("Hardware"), rows, &parent),
                                new SettingsGroup(QStringLiteral("Facts"), { facts }, &parent) };
                        } },
                window.widget.get()));
            window.settle();
            // Direction and surface are both part of the name, for example settings-kit-rtl-dark,
            // so the four pictures do not overwrite one another.
            const QString name
                = QStringLiteral("settings-kit-%1-%2").arg(rtl ? u"rtl" : u"ltr", dark ? u"dark" : u"light");
            EXPECT_GT(page->height(), 600);
            EXPECT_FALSE(tarlex::testing::saveScreenGrab(*window.widget, name).isEmpty());
        }
    }
}

} // namespace

} // namespace settings_kit_test
