/*
 * Builds the till's header and its shift chip in a test window and checks their texts, their parts
 * and how they react to clicks and time. A fixed kNow, handed over as a callback, replaces the
 * system clock, so durations are exact. fullOptions() switches on what a size class can show, and
 * the tests then clear single actions to see the matching button disappear. Parts are looked up by
 * object name within one header, which lets several headers share a window. The last test lays the
 * header out in English and Arabic and saves screen grabs.
 */
#include "features/pos/view/header/pos_header.h"
#include "features/pos/view/header/pos_tool_button.h"
#include "pos_cart_support.h"
#include "support/screen_grab.h"

#include "ui/controls/app_button.h"
#include "ui/controls/avatar.h"
#include "ui/controls/state_views.h"
#include "ui/controls/sync_status_chip.h"

#include <QImage>
#include <QLabel>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace pos_header_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;

// The moment from which shift openings are counted back; an opening 125 minutes earlier is the
// open shift used throughout.
const QDateTime kNow = QDateTime(QDate(2024, 3, 1), QTime(9, 30), QTimeZone::utc());

// Wraps the text in the Unicode characters left-to-right isolate and pop directional isolate. The
// chip's label must contain them too, as they keep a duration such as 2:05 in order inside Arabic
// text.
QString isolated(const char* text)
{
    return QChar(0x2066) + QString::fromLatin1(text) + QChar(0x2069);
}

// The braces zero the fields that are not set here, so the row holds no indeterminate values.
ShiftRow shiftOpenedAt(const QDateTime& at)
{
    ShiftRow row {};
    row.id = QStringLiteral("sh1");
    row.openedAt = at;
    return row;
}

// Seconds are cut to whole minutes and then held between 0 and 99999. So 7 min 59 s gives 0:07, an
// opening an hour ahead of the clock gives 0:00, and 120000 minutes become 99999, which is 1666
// hours (99960 minutes) and 39 minutes.
TEST(PosHeader, ShiftDurationIsWholeMinutesClamped)
{
    struct Case {
        const char* name;
        qint64 offsetSeconds;
        const char* text;
    } cases[] = {
        { "125 minutes", -125 * 60, "2:05" },
        { "30 seconds", -30, "0:00" },
        { "just under a minute is cut, not rounded", -59, "0:00" },
        { "seven minutes", -7 * 60 - 59, "0:07" },
        { "opened after the clock", 3600, "0:00" },
        { "beyond 99999 minutes", -int64_t(120000) * 60, "1666:39" },
    };
    // A negative offset puts the opening before kNow, a positive one after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shiftDurationText(kNow.addSecs(c.offsetSeconds), kNow), QString::fromLatin1(c.text));
    }
    // The opening time is compared in UTC whatever zone it carries (an offset zone: a named
    // one would need the machine's zone database).
    EXPECT_EQ(shiftDurationText(kNow.addSecs(-65 * 60).toTimeZone(QTimeZone(3 * 3600)), kNow), QStringLiteral("1:05"));
}

TEST(PosHeader, ShiftIndicatorTextsAndMinuteTicks)
{
    tarlex::pos::testing::TillWindow till("en", true);
    // The chips read this variable through a callback that captures it by reference, so assigning
    // to it moves their time. It must outlive them, which its place above them ensures.
    QDateTime now = kNow;
    int taps = 0;
    ShiftIndicator none(
        { .openShift = std::nullopt, .onTap = [&] { ++taps; }, .now = [&] { return now; } }, &till.root);
    EXPECT_EQ(none.label(), QStringLiteral("Start shift"));
    EXPECT_EQ(none.toolTip(), QStringLiteral("No shift open \u2014 Start shift"));
    none.click();
    EXPECT_EQ(taps, 1);
    // The timer fires once a minute. The test does not wait for it but calls tick() itself.
    EXPECT_EQ(none.timer().interval(), 60000);

    ShiftIndicator open(
        { .openShift = shiftOpenedAt(kNow.addSecs(-125 * 60)), .now = [&] { return now; } }, &till.root);
    EXPECT_EQ(open.label(), QStringLiteral("Shift open \u00B7 ") + isolated("2:05"));
    EXPECT_EQ(open.toolTip(),
        QStringLiteral("Shift open \u00B7 ") + isolated("2:05")
            + QStringLiteral(" \u2014 Tap for details or to close the shift."));
    open.setObjectName(QStringLiteral("pos-shift-chip"));
    // Off screen a tick changes nothing; on screen the minute advances.
    now = now.addSecs(60);
    open.tick();
    EXPECT_EQ(open.label(), QStringLiteral("Shift open \u00B7 ") + isolated("2:05"));
    // A child widget counts as visible only when its window is shown as well, so both are shown
    // before the next tick.
    till.root.show();
    open.show();
    open.tick();
    // The clock now stands 126 minutes after the opening, hence 2:06.
    EXPECT_EQ(open.label(), QStringLiteral("Shift open \u00B7 ") + isolated("2:06"));
    EXPECT_GE(open.sizeHint().height(), 36);

    // The compact chip is a fixed square with no room for the label, so the tooltip has to carry
    // the full text.
    ShiftIndicator compact({ .openShift = std::nullopt, .compact = true, .now = [&] { return now; } }, &till.root);
    EXPECT_EQ(compact.sizeHint(), QSize(44, 44));
    EXPECT_EQ(compact.toolTip(), QStringLiteral("No shift open \u2014 Start shift"));
}

// The shift chip is as wide as its label: at its own width it shows the whole of it, as it does
// with room to spare, not "Start sh…" (the label's ink is the same in both).
TEST(PosHeader, TheShiftChipShowsItsWholeLabelAtItsOwnWidth)
{
    // Draws the chip at the given width on white and counts the pixels that have exactly the text
    // colour. Blended edge pixels do not match and are left out, but that affects both widths
    // alike. A label cut short with an ellipsis would give another count.
    const auto ink = [](QWidget& chip, int width, ui::StatusTone tone) {
        chip.resize(width, chip.sizeHint().height());
        QImage image(chip.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        chip.render(&image);
        const QColor text = ui::statusColors(ui::paletteOf(&chip), tone).foreground;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += QColor(image.pixel(x, y)) == text ? 1 : 0;
        return count;
    };
    // The label's length differs by language and Arabic runs right to left, so a width that fits
    // one of them proves nothing for the others.
    for (const char* language : { "en", "de", "kmr", "ar" }) {
        SCOPED_TRACE(language);
        tarlex::pos::testing::TillWindow till(QString::fromLatin1(language), false);
        for (const bool open : { false, true }) {
            const std::optional<ShiftRow> shift
                = open ? std::optional<ShiftRow>(shiftOpenedAt(kNow.addSecs(-125 * 60))) : std::nullopt;
            ShiftIndicator chip({ .openShift = shift, .now = [] { return kNow; } }, &till.root);
            chip.setLayoutDirection(ui::themeOf(&till.root).direction());
            // The tone must be the one the chip paints with, ok for an open shift and warn for
            // none. With a wrong tone both counts could be 0, and the comparison would hold
            // without testing anything.
            const ui::StatusTone tone = open ? ui::StatusTone::ok : ui::StatusTone::warn;
            const int own = chip.sizeHint().width();
            // The 60 extra pixels are the room to spare: equal ink at both widths means that
            // nothing was cut at the chip's own size.
            EXPECT_EQ(ink(chip, own, tone), ink(chip, own + 60, tone)) << chip.label().toStdString() << " at " << own;
        }
    }
}

// What a header of one size class must contain. backText tells a back button with text, an
// AppButton, from one that is another class.
struct HeaderCase {
    const char* name;
    PosHeaderSize size;
    bool backText;
    bool avatar;
    bool memberName;
    bool compactShift;
    int barHeight;
};

// Gives the header its data and actions; a test that wants a part gone clears the action behind
// it. The store and cashier names are long, so that a narrow label has to shorten them.
PosHeaderOptions fullOptions(PosHeaderSize size, bool cloud)
{
    PosHeaderOptions o;
    o.size = size;
    o.storeName = QStringLiteral("Corner Market of the Old Town Square");
    o.openShift = shiftOpenedAt(kNow.addSecs(-125 * 60));
    o.showShift = true;
    o.onShiftTap = [] {};
    o.user = app_state::SessionUser { QStringLiteral("u1"), QStringLiteral("Layla Hassan Abdulrahman Mahmoud"),
        QStringLiteral("CASHIER") };
    o.onLock = [] {};
    o.onBack = [] {};
    // enabled alone follows the cloud argument. The two pending entries are set in both modes, so
    // in the offline test they must not bring the chip back.
    o.syncStatus = SyncStatus { .enabled = cloud, .online = true, .pending = 2 };
    o.now = [] { return kNow; };
    // On a compact till the screen hides the add-sound and full-screen buttons.
    if (size != PosHeaderSize::compact) {
        o.fullScreen = false;
        o.onToggleFullScreen = [] {};
        o.soundOn = true;
        o.onToggleSound = [] {};
    }
    o.autoPrint = true;
    o.onToggleAutoPrint = [] {};
    o.onDesign = [] {};
    return o;
}

TEST(PosHeader, ArrangesItsPartsBySizeClass)
{
    // Parts are added as the size grows: compact has neither avatar nor name and a 48 pixel bar,
    // medium adds the avatar, wide adds the name and the text on the back button. Only compact
    // uses the square shift chip.
    const HeaderCase cases[] = {
        { "compact", PosHeaderSize::compact, false, false, false, true, 48 },
        { "medium", PosHeaderSize::medium, false, true, false, false, 56 },
        { "wide", PosHeaderSize::wide, true, true, true, false, 56 },
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        tarlex::pos::testing::TillWindow till("en", true);
        // The window's root widget is the parent and deletes the header along with itself, so the
        // test does not delete it.
        auto* header = new PosHeader(fullOptions(c.size, true), &till.root);
        EXPECT_EQ(header->barHeight(), c.barHeight);
        EXPECT_EQ(header->bar()->height(), c.barHeight);
        // Searched as QAbstractButton because the class changes with the size. The accessible name
        // must stay the same in either form, since a button without text has nothing else to
        // announce.
        auto* back = header->findChild<QAbstractButton*>(QStringLiteral("pos-back"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(qobject_cast<ui::AppButton*>(back) != nullptr, c.backText);
        EXPECT_EQ(back->accessibleName(), QStringLiteral("Back to store"));
        EXPECT_EQ(header->findChild<ui::KAvatar*>(QStringLiteral("pos-member-avatar")) != nullptr, c.avatar);
        auto* member = header->findChild<QLabel*>(QStringLiteral("pos-member-name"));
        EXPECT_EQ(member != nullptr, c.memberName);
        // Only the wide header has this label. The ellipsis is looked for in the text itself, so
        // the name must be shortened before it is set and not merely clipped when painted.
        if (member) {
            EXPECT_LE(member->maximumWidth(), 160);
            EXPECT_TRUE(member->text().endsWith(QChar(0x2026)));
        }
        // Found by name as a plain button and then narrowed. A widget of another class turns into
        // null here, and the assertion stops the test before it is used.
        auto* shift
            = dynamic_cast<ShiftIndicator*>(header->findChild<QAbstractButton*>(QStringLiteral("pos-shift-chip")));
        ASSERT_NE(shift, nullptr);
        EXPECT_EQ(shift->compact(), c.compactShift);
        auto* sync = header->findChild<ui::SyncStatusChip*>(QStringLiteral("pos-sync"));
        ASSERT_NE(sync, nullptr);
        // These two follow the actions that fullOptions() leaves unset for compact, so their
        // absence there comes from the options and does not show a size rule of the header.
        EXPECT_EQ(
            header->findChild<QWidget*>(QStringLiteral("pos-sound")) != nullptr, c.size != PosHeaderSize::compact);
        EXPECT_EQ(
            header->findChild<QWidget*>(QStringLiteral("pos-fullscreen")) != nullptr, c.size != PosHeaderSize::compact);
        EXPECT_NE(header->findChild<QWidget*>(QStringLiteral("pos-design")), nullptr);
        EXPECT_NE(header->findChild<QWidget*>(QStringLiteral("pos-lock")), nullptr);
    }
}

TEST(PosHeader, TogglesShowTheirStateAndTheSyncChipOnlyInCloudMode)
{
    tarlex::pos::testing::TillWindow till("en", true);
    PosHeaderOptions offline = fullOptions(PosHeaderSize::wide, false);
    int sound = 0;
    offline.onToggleSound = [&] { ++sound; };
    // An empty function means there is no way back, and the header then leaves the button out
    // instead of disabling it.
    offline.onBack = {};
    auto* header = new PosHeader(offline, &till.root);
    EXPECT_EQ(header->findChild<QWidget*>(QStringLiteral("pos-sync")), nullptr);
    EXPECT_EQ(header->findChild<QWidget*>(QStringLiteral("pos-back")), nullptr);
    auto* soundButton = header->findChild<PosToolButton*>(QStringLiteral("pos-sound"));
    ASSERT_NE(soundButton, nullptr);
    EXPECT_EQ(soundButton->toolTip(), QStringLiteral("Add sound on"));
    EXPECT_TRUE(soundButton->isChecked());
    soundButton->click();
    EXPECT_EQ(sound, 1);
    // The state is the screen's: a click reports and leaves the button as it was built.
    EXPECT_TRUE(soundButton->isChecked());
    auto* print = header->findChild<PosToolButton*>(QStringLiteral("pos-auto-print"));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->toolTip(), QStringLiteral("Auto print"));
    // This button shows its state by colour: the primary colour when on, the muted foreground when
    // off, as the second header checks.
    EXPECT_EQ(print->currentColor(), ui::paletteOf(print).primary);
    auto* full = header->findChild<PosToolButton*>(QStringLiteral("pos-fullscreen"));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->toolTip(), QStringLiteral("Full screen"));
    EXPECT_NE(full->currentIcon(), print->currentIcon());

    PosHeaderOptions off = fullOptions(PosHeaderSize::wide, true);
    off.soundOn = false;
    off.autoPrint = false;
    // The same button serves both directions, so its tooltip has to name what the next click does.
    off.fullScreen = true;
    auto* second = new PosHeader(off, &till.root);
    EXPECT_EQ(
        second->findChild<PosToolButton*>(QStringLiteral("pos-sound"))->toolTip(), QStringLiteral("Add sound off"));
    EXPECT_EQ(second->findChild<PosToolButton*>(QStringLiteral("pos-auto-print"))->currentColor(),
        ui::paletteOf(second).mutedForeground);
    EXPECT_EQ(second->findChild<PosToolButton*>(QStringLiteral("pos-fullscreen"))->toolTip(),
        QStringLiteral("Exit full screen"));
    EXPECT_NE(second->findChild<QWidget*>(QStringLiteral("pos-sync")), nullptr);
    // Without its action the full-screen button is not shown at all.
    PosHeaderOptions noFull = fullOptions(PosHeaderSize::wide, true);
    // fullScreen still holds a value here, so the button's presence hangs on the action and not on
    // the state.
    noFull.onToggleFullScreen = {};
    auto* third = new PosHeader(noFull, &till.root);
    EXPECT_EQ(third->findChild<QWidget*>(QStringLiteral("pos-fullscreen")), nullptr);
}

TEST(PosHeader, GrabsInEnglishAndArabic)
{
    struct Case {
        const char* language;
        bool dark;
        PosHeaderSize size;
        int width;
        const char* name;
    } cases[] = {
        { "en", true, PosHeaderSize::wide, 1280, "pos-header-en-dark-wide" },
        { "en", false, PosHeaderSize::medium, 800, "pos-header-en-light-medium" },
        { "ar", true, PosHeaderSize::wide, 1280, "pos-header-ar-dark-wide" },
        { "ar", false, PosHeaderSize::compact, 390, "pos-header-ar-light-compact" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tarlex::pos::testing::TillWindow till(c.language, c.dark, QSize(c.width, 80));
        // The stretch below the header takes the rest of the 80 pixels, so the header is not
        // pulled taller than its bar of 48 or 56.
        auto* column = new QVBoxLayout(&till.root);
        column->setContentsMargins(0, 0, 0, 0);
        PosHeaderOptions o = fullOptions(c.size, true);
        // The compact grab has no open shift, so the saved images cover both states of the chip.
        if (c.size == PosHeaderSize::compact)
            o.openShift = std::nullopt;
        auto* header = new PosHeader(o, &till.root);
        column->addWidget(header);
        column->addStretch(1);
        till.root.show();
        // The test sets no direction on the header; it has to come from the window's language.
        EXPECT_EQ(
            header->layoutDirection(), QString::fromLatin1(c.language) == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        // Only checks that a grab was saved. The picture is not compared with a stored one, so a
        // change in looks does not fail here.
        EXPECT_FALSE(tarlex::testing::saveScreenGrab(till.root, QString::fromLatin1(c.name)).isEmpty());
    }
}

} // namespace

} // namespace pos_header_test
