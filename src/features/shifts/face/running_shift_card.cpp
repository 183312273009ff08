/*
 * Builds the widgets that show a running shift, as a sheet body and as a card, and the cards shown
 * when no shift is open or shifts are off. shiftStatusBody and runningShiftCard are put together
 * from shiftHeader, soFarGroup and drawerGroup, and the CloseBlock decides which parts appear and
 * whether the close action is attached. Object names tie the builders to refreshShiftFigures,
 * which finds both groups by name and swaps in rebuilt ones while buttons and notes stay. A
 * changed CloseBlock therefore needs the body or card built anew.
 */
#include "features/shifts/face/running_shift_card.h"

#include "features/shifts/face/shift_elements.h"
#include "features/shifts/state/shift_labels.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/icon_circle.h"
#include "ui/controls/money_text.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/kit_icons.h"
#include "ui/responsive.h"
#include "ui/staff/staff_widgets.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::shifts {

namespace {

// An opener whose name cannot be found is shown as a dash.
QString openerName(const ShiftFigures& figures, const SalesEnv& env)
{
    return env.nameOf(figures.shift.userId).value_or(QStringLiteral("—"));
}

// A plain box with a vertical layout and no margins. Its content is added through columnOf().
QWidget* column(QWidget* parent, int spacing = 8)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return box;
}

// The cast is unchecked, so pass only widgets made by column(). The groups box in runningShiftCard
// may be laid out horizontally and is therefore filled through its own layout pointer.
QVBoxLayout* columnOf(QWidget* box)
{
    return static_cast<QVBoxLayout*>(box->layout());
}

QWidget* otherUserNote(QWidget* parent, const QString& name)
{
    auto* note = new staff::InfoNote(ui::StatusTone::warn, ui::icons::triangleAlert.codePoint,
        ui::catalogueOf(parent).shiftsOtherUser(name), parent);
    note->setObjectName(QStringLiteral("shift-other-user"));
    return note;
}

} // namespace

// The badge says that the shift is open; callers whose title already says so pass false. The
// opener and the opening time always stand below the title.
QWidget* shiftHeader(
    QWidget* parent, const QString& title, bool badge, const ShiftRow& shift, const SalesEnv& env, const QDateTime& now)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("shift-header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    QLabel* icon = ui::plainTextLabel(
        ui::iconText(ui::icons::clock.codePoint), theme.text().titleMedium.withColor(theme.palette().primary), header);
    // Set after the label is made, so that the icon font replaces the one from the text style
    // while the style's colour stays.
    icon->setFont(ui::iconFont(22));
    row->addWidget(icon, 0, Qt::AlignTop);
    QWidget* texts = column(header, 2);
    auto* titleLine = new QHBoxLayout();
    titleLine->setSpacing(8);
    QLabel* titleLabel = ui::plainTextLabel(title, theme.text().titleMedium, texts);
    // refreshShiftFigures finds the title by this name to replace its text.
    titleLabel->setObjectName(QStringLiteral("shift-header-title"));
    titleLine->addWidget(titleLabel);
    if (badge)
        titleLine->addWidget(
            new ui::StatusBadge(ui::StatusTone::ok, ui::catalogueOf(parent).shiftsStatusOpen(), std::nullopt, texts));
    // Takes up the spare width, so that title and badge stay together at the leading edge.
    titleLine->addStretch(1);
    columnOf(texts)->addLayout(titleLine);
    // The opening time is given in the store's time zone, not the device's, and now is passed in
    // rather than read from the clock.
    const QString time = listTime(shift.openedAt, now, ui::moneyLocaleTag(parent), env.store.timezone);
    // The time is isolated as left-to-right so that its digits and signs keep their order inside a
    // right-to-left sentence.
    QLabel* since = ui::plainTextLabel(
        ui::catalogueOf(parent).shiftsSince(env.nameOf(shift.userId).value_or(QStringLiteral("—")), ltrIsolated(time)),
        theme.text().bodySmall.withColor(theme.palette().mutedForeground), texts);
    since->setObjectName(QStringLiteral("shift-since"));
    columnOf(texts)->addWidget(since);
    row->addWidget(texts, 1);
    return header;
}

// Receipts, revenue and, if there is any, the credit part of it, with both amounts in the store's
// primary currency. The group's object name is needed by refreshShiftFigures.
QWidget* soFarGroup(QWidget* parent, const ShiftFigures& figures, const SalesEnv& env)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    QWidget* group = column(parent, 6);
    group->setObjectName(QStringLiteral("shift-so-far"));
    columnOf(group)->addWidget(groupTitle(group, texts.shiftsSoFar()));
    QLabel* receipts = valueText(group, ltrIsolated(QString::number(figures.summary.orderCount)));
    receipts->setObjectName(QStringLiteral("shift-receipts"));
    columnOf(group)->addWidget(keyValueRow(group, texts.shiftsReceipts(), receipts));
    QWidget* revenue = moneyValue(group, figures.summary.totalMinor, env.primaryCurrency());
    revenue->setObjectName(QStringLiteral("shift-revenue"));
    columnOf(group)->addWidget(keyValueRow(group, texts.shiftsRevenue(), revenue));
    // The row appears from one minor unit upwards: 0 or a negative amount shows none, 250 does. As
    // a refresh rebuilds the whole group, the row can come and go while the shift runs.
    if (figures.summary.debtMinor >= 1) {
        QWidget* credit = moneyValue(group, figures.summary.debtMinor, env.primaryCurrency(), false, true);
        credit->setObjectName(QStringLiteral("shift-credit"));
        columnOf(group)->addWidget(keyValueRow(group, texts.shiftsOfWhichCredit(), credit));
    }
    return group;
}

// One line per expected cash entry, in the order of figures.drawer. An empty drawer leaves just
// the group title.
QWidget* drawerGroup(QWidget* parent, const ShiftFigures& figures, bool expensesOn)
{
    QWidget* group = column(parent, 6);
    group->setObjectName(QStringLiteral("shift-drawer"));
    columnOf(group)->addWidget(groupTitle(group, ui::catalogueOf(parent).shiftsDrawerShould()));
    for (const CashExpectation& line : figures.drawer)
        columnOf(group)->addWidget(drawerLine(group, line, expensesOn));
    return group;
}

namespace {

void swapGroup(QWidget* old, QWidget* fresh)
{
    // Nameless until it is gone, so that the next refresh finds only the shown group.
    old->setObjectName(QString());
    // The parent's layout is dereferenced without a check; refreshShiftFigures makes sure that it
    // exists before calling.
    ui::replaceBody(*old->parentWidget()->layout(), old, fresh);
}

} // namespace

// Updates the figures in place under root and returns false, with nothing changed, when a group is
// not there. That is the case for a body or card built for CloseBlock::otherUser, which has no
// groups. The opener line, the notes and the buttons are not touched.
bool refreshShiftFigures(QWidget* root, const ShiftFigures& figures, const SalesEnv& env, bool expensesOn,
    const std::optional<QString>& title)
{
    QWidget* soFar = root->findChild<QWidget*>(QStringLiteral("shift-so-far"));
    QWidget* drawer = root->findChild<QWidget*>(QStringLiteral("shift-drawer"));
    // Both groups are checked before the first swap, so that a refresh does not replace one and
    // then give up on the other.
    if (!soFar || !drawer || !soFar->parentWidget()->layout() || !drawer->parentWidget()->layout())
        return false;
    // The new group is built under the old one's parent, which keeps it in the same place of the
    // body or card.
    swapGroup(soFar, soFarGroup(soFar->parentWidget(), figures, env));
    swapGroup(drawer, drawerGroup(drawer->parentWidget(), figures, expensesOn));
    // The title in shiftStatusBody contains the open duration, so it goes stale unless the caller
    // passes a new one. A missing title label is ignored and the result is still true.
    if (title)
        if (auto* label = root->findChild<QLabel*>(QStringLiteral("shift-header-title")))
            label->setText(*title);
    return true;
}

// The body of the status sheet. It has three forms: with CloseBlock::none everything works, with
// otherTill the figures stay but a note explains the block, and with otherUser only the header, a
// note and the close button remain.
QWidget* shiftStatusBody(QWidget* parent, const ShiftFigures& figures, const SalesEnv& env, const QDateTime& now,
    CloseBlock block, bool expensesOn, ShiftActions actions)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    QWidget* body = column(parent, 14);
    body->setObjectName(QStringLiteral("shift-status-body"));
    // No badge here, because the title itself says how long the shift has been open.
    columnOf(body)->addWidget(
        shiftHeader(body, texts.posShiftOpenFor(ltrIsolated(openDurationText(figures.shift.openedAt, now))), false,
            figures.shift, env, now));
    // Made before the branch because both paths end with it. It has no parent yet and gets one
    // when it is placed in a layout. Unless the block is none, it receives an empty callback
    // instead of onClose.
    auto* close = new ui::AppButton(ui::AppButtonOptions { .label = texts.shiftsClose(),
        .onPressed = block == CloseBlock::none ? actions.onClose : std::function<void()>(),
        .size = sheetButtonSize(parent) });
    close->setObjectName(QStringLiteral("shift-sheet-close"));
    // Returns before the groups are built, so another member's figures do not appear and the
    // details button is left out as well.
    if (block == CloseBlock::otherUser) {
        columnOf(body)->addWidget(otherUserNote(body, openerName(figures, env)));
        columnOf(body)->addWidget(close);
        return body;
    }
    columnOf(body)->addWidget(soFarGroup(body, figures, env));
    columnOf(body)->addWidget(drawerGroup(body, figures, expensesOn));
    if (block == CloseBlock::otherTill) {
        auto* note = new staff::InfoNote(
            ui::StatusTone::warn, ui::icons::triangleAlert.codePoint, texts.shiftsOtherTill(), body);
        note->setObjectName(QStringLiteral("shift-other-till"));
        columnOf(body)->addWidget(note);
    }
    // Here the secondary action is labelled as details; runningShiftCard uses the same callback
    // for its report button.
    columnOf(body)->addWidget(sheetButtons(body, texts.shiftsDetails(), actions.onSecondary, close));
    return body;
}

// The card form of the same content. With CloseBlock::otherUser it shows only the header and a
// note, without any buttons; with otherTill it keeps the figures and the report button, while the
// close button gets an empty callback.
QWidget* runningShiftCard(QWidget* parent, const ShiftFigures& figures, const SalesEnv& env, const QDateTime& now,
    CloseBlock block, bool expensesOn, ShiftActions actions)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    QWidget* content = column(parent, 16);
    columnOf(content)->addWidget(shiftHeader(content, texts.shiftsRunningTitle(), true, figures.shift, env, now));
    if (block == CloseBlock::otherUser) {
        columnOf(content)->addWidget(otherUserNote(content, openerName(figures, env)));
    } else {
        // The form factor is read once while building, so a card made for a wide window keeps its
        // side-by-side groups until it is built again.
        const bool compact = ui::windowFormFactor(parent) == ui::FormFactor::compact;
        auto* groups = new QWidget(content);
        // QBoxLayout is the common base that lets the lines below fill either direction in the
        // same way.
        QBoxLayout* line = compact ? static_cast<QBoxLayout*>(new QVBoxLayout(groups))
                                   : static_cast<QBoxLayout*>(new QHBoxLayout(groups));
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(compact ? 16 : 32);
        // Equal stretch gives both groups the same share, and the top alignment keeps the shorter
        // one level with the other's title when they stand side by side.
        line->addWidget(soFarGroup(groups, figures, env), 1, Qt::AlignTop);
        line->addWidget(drawerGroup(groups, figures, expensesOn), 1, Qt::AlignTop);
        columnOf(content)->addWidget(groups);
        auto* buttons = new QHBoxLayout();
        buttons->setSpacing(8);
        // On a wide window the stretch pushes the buttons to the trailing end at their own width.
        // On a compact one there is no stretch, and the two expand to share the row equally.
        if (!compact)
            buttons->addStretch(1);
        auto* report = new ui::AppButton(ui::AppButtonOptions { .label = texts.shiftsReport(),
                                             .onPressed = actions.onSecondary,
                                             .variant = ui::AppButtonVariant::secondary,
                                             .icon = ui::icons::receipt.codePoint,
                                             .expand = compact },
            content);
        report->setObjectName(QStringLiteral("shift-card-report"));
        auto* close
            = new ui::AppButton(ui::AppButtonOptions { .label = texts.shiftsClose(),
                                    .onPressed = block == CloseBlock::none ? actions.onClose : std::function<void()>(),
                                    .expand = compact },
                content);
        close->setObjectName(QStringLiteral("shift-card-close"));
        buttons->addWidget(report, compact ? 1 : 0);
        buttons->addWidget(close, compact ? 1 : 0);
        columnOf(content)->addLayout(buttons);
    }
    auto* card = new ui::SectionCard(ui::SectionCardOptions {}, content, parent);
    card->setObjectName(QStringLiteral("running-shift-card"));
    return card;
}

QWidget* noShiftCard(QWidget* parent, std::function<void()> onOpen)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    // Whether an action is offered is noted before onOpen is moved into the options. Without a
    // callback the label stays empty and the icon unset.
    const bool offered = static_cast<bool>(onOpen);
    auto* empty = new ui::EmptyState(ui::EmptyState::Options { .icon = ui::icons::clock.codePoint,
        .title = texts.shiftsNoneOpen(),
        .message = texts.shiftsNoneOpenHint(),
        .actionLabel = offered ? texts.shiftsOpen() : QString(),
        .actionIcon = offered ? std::optional<char32_t>(ui::icons::plus.codePoint) : std::nullopt,
        .onAction = std::move(onOpen) });
    // The button may be missing, for example when no action is offered, so it is named only if it
    // exists.
    if (empty->actionButton())
        empty->actionButton()->setObjectName(QStringLiteral("shift-open"));
    auto* card = new ui::SectionCard(ui::SectionCardOptions {}, empty, parent);
    card->setObjectName(QStringLiteral("no-shift"));
    return card;
}

// Built like noShiftCard, but its action leads to the store settings. Without onOpenSettings only
// the explanation is shown, for callers that cannot offer the way there.
QWidget* shiftsOffCard(QWidget* parent, std::function<void()> onOpenSettings)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const bool offered = static_cast<bool>(onOpenSettings);
    auto* empty = new ui::EmptyState(ui::EmptyState::Options { .icon = ui::icons::clock.codePoint,
        .title = texts.shiftsOffTitle(),
        .message = texts.shiftsOffHint(),
        .actionLabel = offered ? texts.settingsStoreTitle() : QString(),
        .actionIcon = offered ? std::optional<char32_t>(ui::icons::settings.codePoint) : std::nullopt,
        .onAction = std::move(onOpenSettings) });
    if (empty->actionButton())
        empty->actionButton()->setObjectName(QStringLiteral("shifts-open-settings"));
    auto* card = new ui::SectionCard(ui::SectionCardOptions {}, empty, parent);
    card->setObjectName(QStringLiteral("shifts-off"));
    return card;
}

} // namespace tarlex::shifts
