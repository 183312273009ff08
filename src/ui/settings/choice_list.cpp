/*
 * Turns a click or key on a row into an index: the row runs the callback its list bound to its
 * position, and in a sheet that index becomes the value the sheet closes with, unpacked again for
 * the caller. Arrow keys only move the focus between rows and choose nothing. Which row is
 * selected is fixed when the rows are built, so a tap reports a choice without restyling the list;
 * one that stays open has to be built again to show it.
 */
#include "ui/settings/choice_list.h"

#include "ui/autofocus.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/responsive.h"
#include "ui/settings/settings_accessible.h"
#include "ui/settings/settings_icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::ui {

KChoicePill* makeSelectPill(bool selected, std::function<void()> onSelected, const QString& label, QWidget* parent)
{
    return new KChoicePill(
        { .selected = selected, .onTap = std::move(onSelected), .label = label, .exclusive = true }, parent);
}

ChoiceRow::ChoiceRow(const ChoiceEntry& entry, bool selected, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , m_label(entry.label)
    , m_selected(selected)
    , m_onTap(std::move(onTap))
{
    installSettingsAccessibility();
    const TarlexTheme& theme = themeOf(parent);
    const TarlexPalette& p = theme.palette();
    setMinimumHeight(kMinHeight);
    setFocusPolicy(Qt::StrongFocus);
    setFocusRingShape(*this, RingBase::rounded(6));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(0);
    if (entry.icon) {
        QLabel* icon
            = plainTextLabel(iconText(*entry.icon), theme.text().bodyMedium.withColor(p.mutedForeground), this);
        icon->setFont(iconFont(20));
        icon->setFixedSize(20, 20);
        icon->setAlignment(Qt::AlignCenter);
        row->addWidget(icon);
        row->addSpacing(12);
    }
    m_labelWidget = plainTextLabel(
        m_label, theme.text().bodyLarge.withColor(p.foreground).withWeight(selected ? 600 : 400), this);
    m_labelWidget->setWordWrap(true);
    // A Latin entry ("A4 · 3 × 8") on a right-to-left screen starts where the others do.
    m_labelWidget->setAlignment(startAlignment(layoutDirection()) | Qt::AlignVCenter);
    // The stretch gives the label all spare width, which pushes the check mark to the row's far
    // end.
    row->addWidget(m_labelWidget, 1);
    // Other rows never create the check mark, so check() is null for them.
    if (selected) {
        m_check
            = plainTextLabel(iconText(icons::checkMark.codePoint), theme.text().bodyMedium.withColor(p.primary), this);
        m_check->setObjectName(QStringLiteral("choice-row-check"));
        m_check->setFont(iconFont(20));
        m_check->setFixedSize(20, 20);
        m_check->setAlignment(Qt::AlignCenter);
        row->addSpacing(12);
        row->addWidget(m_check);
    }
}

// The callback may close the sheet that holds this row, so the event handlers return right after
// calling this and touch no member.
void ChoiceRow::tap()
{
    if (m_onTap) {
        m_onTap();
    }
}

void ChoiceRow::paintEvent(QPaintEvent*)
{
    const TarlexTheme& theme = themeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (m_selected) {
        painter.setBrush(withAlpha(theme.palette().primary, 0.08));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    // The row with the keys has the ring around it.
    if (underMouse()) {
        painter.setBrush(theme.hoverColor());
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
}

void ChoiceRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed, even with the pointer elsewhere by
    // then; the bounds test lets the user drag off the row to cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ChoiceRow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        tap();
        return;
    }
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        if (auto* list = qobject_cast<ChoiceList*>(parentWidget()))
            list->moveKeys(*this, event->key() == Qt::Key_Down ? 1 : -1);
        // Up and Down are consumed even at the first or last row, so they don't travel on to a
        // parent.
        return;
    }
    QWidget::keyPressEvent(event);
}

ChoiceList::ChoiceList(ChoiceListOptions options, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("choice-list"));
    const TarlexTheme& theme = themeOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!options.hint.isEmpty()) {
        m_hint = plainTextLabel(options.hint, theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
        m_hint->setObjectName(QStringLiteral("choice-list-hint"));
        m_hint->setWordWrap(true);
        column->addWidget(m_hint);
        column->addSpacing(12);
    }
    // All rows share one callback through the pointer instead of each holding its own copy.
    auto onSelected = std::make_shared<std::function<void(std::size_t)>>(std::move(options.onSelected));
    for (std::size_t i = 0; i < options.entries.size(); ++i) {
        auto* row = new ChoiceRow(
            options.entries[i], options.selected == i,
            [onSelected, i] {
                if (*onSelected) {
                    (*onSelected)(i);
                }
            },
            this);
        row->setObjectName(QStringLiteral("choice-%1").arg(i));
        column->addWidget(row);
        m_rows.push_back(row);
    }
}

void ChoiceList::moveKeys(const ChoiceRow& from, int step)
{
    const auto at = std::find(m_rows.begin(), m_rows.end(), &from);
    if (at == m_rows.end())
        return;
    // Signed arithmetic matters here: Up on row 0 gives -1, held at 0, where an unsigned index
    // would wrap around. With three rows, Down on row 2 gives 3, held at 2. The early return above
    // ensures at least one row, so the upper bound is never below the lower.
    const auto index
        = std::clamp<std::ptrdiff_t>(std::distance(m_rows.begin(), at) + step, 0, std::ptrdiff_t(m_rows.size()) - 1);
    // The Tab reasons make the move count as keyboard focus, in the direction of the step.
    m_rows[size_t(index)]->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

AdaptiveSheet* showChoiceSheetAt(const QWidget* context, const QString& title, const QString& hint,
    std::vector<ChoiceEntry> entries, std::optional<std::size_t> selected,
    std::function<void(std::optional<std::size_t>)> done)
{
    AdaptiveSheetOptions options;
    options.title = title;
    options.maxWidth = 440;
    // The builder owns copies of the hint, entries and selection, so it doesn't depend on the
    // caller's variables. The row callback keeps a reference to the sheet, which must therefore
    // outlive the list.
    options.builder
        = [hint, entries = std::move(entries), selected](QWidget& parent, AdaptiveSheet& sheet) -> QWidget* {
        auto* list
            = new ChoiceList({ hint, entries, selected,
                                 [&sheet](std::size_t index) { sheet.close(QVariant::fromValue(qulonglong(index))); } },
                &parent);
        // The keys start on the present choice (the first without one), so that the arrows and
        // Return choose another without a pointer.
        const std::vector<ChoiceRow*> rows = list->rows();
        // A selection out of range, such as 5 among three rows, falls back to row 0; an empty list
        // has no row to focus.
        if (!rows.empty())
            autofocusSoon(*rows[selected && *selected < rows.size() ? *selected : 0]);
        return list;
    };
    return showAdaptiveSheet(context, std::move(options), [done = std::move(done)](std::optional<QVariant> value) {
        if (!done) {
            return;
        }
        // The validity test keeps a dismissal apart from the first option: an invalid QVariant
        // converts to 0, which would otherwise report row 0 as chosen.
        if (value && value->isValid()) {
            done(static_cast<std::size_t>(value->toULongLong()));
        } else {
            done(std::nullopt);
        }
    });
}

} // namespace tarlex::ui
