/*
 * Builds the cards of the sync screen as plain widget trees from the values passed in. Nothing
 * here reads a provider or keeps state: a change is shown by building the cards anew, and presses
 * go out through the callbacks of the input structs. An empty retry or dismiss callback leaves its
 * button out. The small helpers at the top give the cards a common look, and each finished body is
 * wrapped in a section card under the given parent. Object names are set on the parts so that they
 * can be found from outside.
 */
#include "features/sync/view/sync_cards.h"

#include "core/format/datetime.h"
#include "features/sync/state/sync_texts.h"
#include "features/sync/state/sync_view.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::sync_screen {

namespace {

// A rounded square in a tone's colours holding one glyph.
QLabel* cardIconSquare(char32_t icon, ui::StatusTone tone, int size, QWidget* parent)
{
    // Theme and catalogue are looked up through the parent, here and in the other builders, so the
    // parent must not be null.
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::StatusColors colors = ui::statusColors(theme.palette(), tone);
    auto* square = new QLabel(ui::iconText(icon), parent);
    // Glyph and corner follow from the edge by whole-number division: an edge of 56 gives a glyph
    // of 28 and a radius of 14, an edge of 36 gives 18 and 9.
    square->setFont(ui::iconFont(size / 2));
    square->setAlignment(Qt::AlignCenter);
    square->setFixedSize(size, size);
    square->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; }")
                              .arg(colors.background.name(), colors.foreground.name())
                              .arg(size / 4));
    return square;
}

// Every wrapping line of the cards comes from here, so style, wrapping and alignment are decided
// in one place. The name may repeat between tiles or rows, so a search by name should start from
// the tile or row.
QLabel* cardText(const QString& text, const ui::TarlexTextStyle& style, const QString& name, QWidget* parent)
{
    QLabel* label = ui::plainTextLabel(text, style, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    // A line that is only a wrapped amount or code has no direction of its own: it keeps to
    // the start side of the page like the lines around it.
    label->setAlignment(ui::LtrText::alignmentFor(parent->layoutDirection()));
    return label;
}

// The frame's own border is switched off and its background painted instead, which leaves a flat
// line one pixel high in the theme's border colour.
QFrame* cardSeparator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("QFrame { background: %1; border: none; }").arg(ui::themeOf(parent).palette().border.name()));
    return line;
}

// One refused record: icon, title, optional detail, reason, and the buttons that apply to it. The
// tile's name carries the outbox id, which tells it apart from its neighbours, while the names
// inside are the same in each tile.
QWidget* issueTile(const IssuesCardInput& input, const SyncIssue& issue, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("sync-issue-%1").arg(issue.outboxId));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(12);
    row->addWidget(cardIconSquare(syncKindIcon(issue.kind), ui::StatusTone::warn, 36, tile), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout();
    column->setSpacing(4);
    column->addWidget(cardText(
        syncIssueTitle(l, issue, input.timeZone), theme.text().titleSmall, QStringLiteral("sync-issue-title"), tile));
    // Some records have nothing to add to their title; the line is then left out instead of
    // leaving an empty gap.
    if (const std::optional<QString> detail = syncIssueDetail(l, issue))
        column->addWidget(cardText(*detail, theme.text().bodySmall.withColor(theme.palette().mutedForeground),
            QStringLiteral("sync-issue-detail"), tile));
    column->addWidget(cardText(syncReasonText(l, issue),
        theme.text().bodySmall.withColor(ui::statusColors(theme.palette(), ui::StatusTone::warn).foreground),
        QStringLiteral("sync-issue-reason"), tile));
    auto* buttons = new QWidget(tile);
    auto* wrap = new ui::WrapLayout(buttons, 8, 8, Qt::AlignLeading);
    wrap->setContentsMargins(0, 4, 0, 0);
    // Two conditions must hold: the record is of a sort that can be sent again, and the caller
    // takes retries. Dismissing below depends on the callback alone.
    if (syncIssueCanRetry(issue) && input.onRetry) {
        // The handler keeps its own copies of callback and issue, because the input is only
        // borrowed for the time of the build and the press comes much later.
        auto* retry = new ui::AppButton({ .label = l.syncRetry(),
                                            .onPressed = [cb = input.onRetry, issue] { cb(issue); },
                                            .variant = ui::AppButtonVariant::secondary,
                                            .icon = char32_t(0xE148) },
            buttons);
        retry->setObjectName(QStringLiteral("sync-retry"));
        wrap->addWidget(retry);
    }
    if (input.onDismiss) {
        auto* dismiss = new ui::AppButton({ .label = l.syncDismiss(),
                                              .onPressed = [cb = input.onDismiss, issue] { cb(issue); },
                                              .variant = ui::AppButtonVariant::tertiary,
                                              .icon = char32_t(0xE051) },
            buttons);
        dismiss->setObjectName(QStringLiteral("sync-dismiss"));
        wrap->addWidget(dismiss);
    }
    // The button row already belongs to the tile. Left out of the layout but not hidden, it would
    // appear at the tile's top left corner when the tile is shown.
    if (wrap->count() > 0)
        column->addWidget(buttons);
    else
        buttons->hide();
    row->addLayout(column, 1);
    return tile;
}

} // namespace

// Chooses the situation once and takes tone, icon and all wording from it, so they cannot
// contradict each other. Only the last row depends on the kind directly.
QWidget* makeSyncStatusCard(const StatusCardInput& input, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const SyncViewKind kind = syncViewKindOf(input.status, input.waiting);
    const SyncViewText texts = syncViewText(l, kind, input.status.lastError, input.waiting);

    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    row->addWidget(cardIconSquare(texts.icon, texts.tone, 56, body), 0, Qt::AlignTop);
    auto* textColumn = new QVBoxLayout();
    textColumn->setSpacing(6);
    auto* badge = new ui::StatusBadge(texts.tone, texts.badge, std::nullopt, body);
    badge->setObjectName(QStringLiteral("sync-status-badge"));
    textColumn->addWidget(badge, 0, Qt::AlignLeading);
    textColumn->addWidget(cardText(texts.title, theme.text().titleLarge, QStringLiteral("sync-status-title"), body));
    textColumn->addWidget(cardText(texts.text, theme.text().bodyMedium.withColor(theme.palette().mutedForeground),
        QStringLiteral("sync-status-text"), body));
    row->addLayout(textColumn, 1);
    column->addLayout(row);
    // A revoked device gets the button to sign in again in place of the time of the last sync. In
    // the other situations a missing time reads as never synced.
    if (kind != SyncViewKind::revoked) {
        const QString last = input.status.lastSyncAt
            ? l.syncLastSynced(formatDayTime(*input.status.lastSyncAt, l.localeName(), input.timeZone))
            : l.syncNeverSynced();
        column->addWidget(cardText(last, theme.text().bodySmall.withColor(theme.palette().mutedForeground),
            QStringLiteral("sync-last-synced"), body));
    } else {
        auto* again = new ui::AppButton(
            { .label = l.syncReRegister(), .onPressed = input.onReRegister, .icon = char32_t(0xE10D) }, body);
        again->setObjectName(QStringLiteral("sync-reregister"));
        column->addWidget(again, 0, Qt::AlignLeading);
    }
    auto* card = new ui::SectionCard({}, body, parent);
    card->setObjectName(QStringLiteral("sync-status-card"));
    return card;
}

// One row for each kind that pendingRowsInOrder returns, in that order. Empty counts would give a
// card with a heading and no rows, so the caller decides whether the card is wanted.
QWidget* makeSyncPendingCard(const KindCounts& counts, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const auto& [kind, count] : pendingRowsInOrder(counts)) {
        auto* line = new QWidget(body);
        // The kind is part of the name, so the row of a certain kind can be found whatever its
        // position.
        line->setObjectName(QStringLiteral("sync-pending-") + kind);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(cardIconSquare(syncKindIcon(kind), ui::StatusTone::pending, 28, line));
        row->addWidget(
            cardText(syncKindCount(l, kind, count), theme.text().bodyMedium, QStringLiteral("sync-pending-text"), line),
            1);
        column->addWidget(line);
    }
    auto* card = new ui::SectionCard(
        { .title = l.syncPendingTitle(), .subtitle = l.syncPendingHint(), .icon = char32_t(0xE091) }, body, parent);
    card->setObjectName(QStringLiteral("sync-pending-card"));
    return card;
}

// Lists the records held in the input, then says how many more there are, then offers to retry
// them together. The list may be shorter than the total.
QWidget* makeSyncIssuesCard(const IssuesCardInput& input, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bool first = true;
    for (const SyncIssue& issue : input.list.issues) {
        // Lines stand only between tiles: three issues get two lines, a single issue none.
        if (!first)
            column->addWidget(cardSeparator(body));
        first = false;
        column->addWidget(issueTile(input, issue, body));
    }
    // Records that are counted but not listed are mentioned by number, so the list does not look
    // complete when it was cut.
    if (input.list.hidden() > 0)
        column->addWidget(cardText(l.syncIssuesMore(input.list.hidden()),
            theme.text().bodySmall.withColor(theme.palette().mutedForeground), QStringLiteral("sync-issues-more"),
            body));
    // Offered from two refused records upwards, counted by the total and not by the tiles shown. A
    // single record has at most the button in its own tile.
    if (input.list.total > 1 && input.onRetryAll) {
        column->addWidget(cardSeparator(body));
        column->addSpacing(8);
        auto* all = new ui::AppButton({ .label = l.syncRetryAll(),
                                          .onPressed = input.onRetryAll,
                                          .variant = ui::AppButtonVariant::secondary,
                                          .icon = char32_t(0xE148) },
            body);
        all->setObjectName(QStringLiteral("sync-retry-all"));
        column->addWidget(all, 0, Qt::AlignLeading);
    }
    auto* card = new ui::SectionCard(
        { .title = l.syncRejectedTitle(), .subtitle = l.syncRejectedHint(), .icon = char32_t(0xE193) }, body, parent);
    card->setObjectName(QStringLiteral("sync-issues-card"));
    return card;
}

// Shows the device code, if there is one, and the server as rows of label and value. The compact
// form stacks the two for narrow pages.
QWidget* makeSyncDeviceCard(const SyncDeviceFacts& facts, const QString& server, bool compact, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Captures by reference, which is fine because it is called only within this function; it must
    // not be stored in a handler.
    const auto factRow = [&](const QString& name, const QString& label, const QString& hint, const QString& value,
                             bool mono) {
        auto* line = new QWidget(body);
        line->setObjectName(name);
        // Both layouts share the QBoxLayout interface, so the rest of the row is written once. The
        // casts are needed because the two branches of a conditional must have a common type.
        QBoxLayout* layout = compact ? static_cast<QBoxLayout*>(new QVBoxLayout(line))
                                     : static_cast<QBoxLayout*>(new QHBoxLayout(line));
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(compact ? 4 : 16);
        auto* labels = new QWidget(line);
        auto* labelColumn = new QVBoxLayout(labels);
        labelColumn->setContentsMargins(0, 0, 0, 0);
        labelColumn->setSpacing(2);
        labelColumn->addWidget(cardText(label, theme.text().bodySmall.withColor(theme.palette().mutedForeground),
            QStringLiteral("sync-fact-label"), labels));
        if (!hint.isEmpty())
            labelColumn->addWidget(cardText(hint, theme.text().labelSmall.withColor(theme.palette().mutedForeground),
                QStringLiteral("sync-fact-hint"), labels));
        // A fixed label width makes the values of all rows begin at the same edge. Stacked rows
        // have no such edge to share.
        if (!compact)
            labels->setFixedWidth(200);
        layout->addWidget(labels, 0, Qt::AlignTop);
        ui::TarlexTextStyle style = theme.text().bodyMedium;
        style = mono ? ui::tarlexMonoStyle(style) : style;
        style.weight = 600;
        QLabel* valueLabel = ui::plainTextLabel(ui::ltrIsolated(value), style, line);
        valueLabel->setObjectName(QStringLiteral("sync-fact-value"));
        // The side is taken from the row, because the label itself is set to left-to-right on the
        // next line. In a right-to-left language the value thus still follows the page.
        valueLabel->setAlignment(ui::LtrText::alignmentFor(line->layoutDirection()));
        valueLabel->setLayoutDirection(Qt::LeftToRight);
        valueLabel->setToolTip(value);
        valueLabel->setMinimumWidth(40);
        // The label's natural width is ignored, so a long server address cannot stretch the card.
        // It takes the space that is left, at least 40 pixels, and the tooltip holds the whole
        // value.
        valueLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(valueLabel, 1);
        column->addWidget(line);
    };
    // A missing code and an empty one are treated alike: the row is dropped.
    if (facts.deviceCode && !facts.deviceCode->isEmpty()) {
        QString hint = l.syncDeviceCodeHint();
        if (facts.invoicePrefix) {
            // The example number is never broken at its hyphens when the hint wraps.
            const QString joined = QStringLiteral("-\u2060");
            // With the prefix "INV" and the code "A1" the hint ends in INV-A1-000123. The
            // isolation keeps the parts in this order inside right-to-left text.
            hint += QStringLiteral(" · ")
                + ltrIsolate(*facts.invoicePrefix + joined + *facts.deviceCode + joined + QStringLiteral("000123"));
        }
        factRow(QStringLiteral("sync-device-code"), l.syncDeviceCode(), hint, *facts.deviceCode, true);
    }
    factRow(QStringLiteral("sync-server"), l.syncServer(), QString(), server, false);
    auto* card = new ui::SectionCard({ .title = l.syncDeviceTitle(), .icon = char32_t(0xE163) }, body, parent);
    card->setObjectName(QStringLiteral("sync-device-card"));
    return card;
}

} // namespace tarlex::sync_screen
