/*
 * Shows a product's dated lots as rows, followed by its undated remainder. DatedStockLine
 * subscribes to the lots, the store day and the unit texts, and a change in one of them throws
 * away the whole body and builds a new one. It hides itself when there is nothing dated to show.
 * When editable, each DatedEntryRow opens the sheet for its lot and a button below the remainder
 * opens the sheet that assigns it a date. Those actions run later than the build, so they carry
 * copies of the data and a guarded pointer to the line.
 */
#include "features/stock/view/dated_stock_line.h"

#include "app_state/timer/store_day.h"
#include "core/catalog/stock_text.h"
#include "core/format/datetime.h"
#include "core/state/provider_container.h"
#include "core/stock/fefo.h"
#include "data/providers/stock_lot_providers.h"
#include "data/providers/unit_providers.h"
#include "features/stock/view/lot_sheets.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace tarlex::stock {

namespace {

constexpr int kLineHeight = 44;

void setColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

QString toString(DatedLayout)
{
    return QStringLiteral("DatedLayout.rows");
}

QString isoText(const QString& text)
{
    // Wraps the text in the Unicode left-to-right isolate and its closing mark. In a right-to-left
    // sentence the digits and separators of a quantity or date then keep their own order and do
    // not reorder the words around them.
    return QChar(0x2066) + text + QChar(0x2069);
}

DatedEntryRow::DatedEntryRow(
    const QString& text, bool expired, const QString& expiredMark, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , m_text(expired ? text + QStringLiteral(" · ") + expiredMark : text)
    , m_expired(expired)
    , m_onTap(std::move(onTap))
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    setMinimumHeight(kLineHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QLabel* label = ui::plainTextLabel(m_text, theme.text().bodyMedium.withWeight(600), this);
    label->setObjectName(QStringLiteral("dated-text"));
    label->setWordWrap(true);
    // Leaves room for two lines of text, rounded up, and 2 pixels more: a line height of 20.5
    // gives 41 + 2 = 43. Longer text is cut off so that the row cannot grow further.
    label->setMaximumHeight(int(std::ceil(theme.text().bodyMedium.lineHeight() * 2)) + 2);
    if (expired)
        setColour(label, theme.palette().danger);
    row->addWidget(label, 1);
    // Without an action the row is plain text: no chevron, no hand cursor and no keyboard focus,
    // so the key handler is not reached by tabbing.
    if (m_onTap) {
        // The chevron points the way reading goes, so it is mirrored for right-to-left layouts.
        // The direction comes from the parent and is read once, when the row is made.
        const bool rtl = parent && parent->layoutDirection() == Qt::RightToLeft;
        auto* chevron = new QLabel(this);
        chevron->setTextFormat(Qt::PlainText);
        chevron->setFont(ui::iconFont(18));
        const char32_t glyph = rtl ? ui::icons::chevronLeft.codePoint : ui::icons::chevronRight.codePoint;
        // Built from a 32-bit code point, because an icon above U+FFFF would not fit in one QChar.
        chevron->setText(QString::fromUcs4(&glyph, 1));
        setColour(chevron, theme.palette().mutedForeground);
        row->addWidget(chevron);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
}

void DatedEntryRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The button must be released inside the row, so a press can be called off by dragging away.
    // The timer takes the row as its context: if the row is destroyed first, the action does not
    // run.
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // The tap may open a sheet that rebuilds the line: run it after this event.
        QTimer::singleShot(0, this, [this] { m_onTap(); });
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void DatedEntryRow::keyPressEvent(QKeyEvent* event)
{
    if (m_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

DatedStockLine::DatedStockLine(state::ProviderContainer& container, DatedLayout layout, QString productId,
    QString unitKey, bool editable, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_layout(layout)
    , m_productId(std::move(productId))
    , m_unitKey(std::move(unitKey))
    , m_editable(editable)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Being a child of the line, the subscriber is destroyed with it, which is what lets its
    // callback hold a bare this.
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(productLotsProvider);
    m_subscriber->watch(app_state::storeDayProvider);
    m_subscriber->watch(unitTextProvider);
    // The first build is done by hand so that the line has its content, or is hidden, by the time
    // the constructor returns.
    rebuild();
}

void DatedStockLine::rebuild()
{
    if (m_body) {
        ui::retireWidget(m_body);
        // Cleared at once, because both early returns below leave without a new body and the next
        // rebuild would otherwise retire the old one a second time.
        m_body = nullptr;
    }
    // Read without watching: the subscriptions made in the constructor are what trigger the next
    // rebuild.
    const LotsByProduct* all = loadedLots(m_container.read(productLotsProvider));
    if (!all) {
        hide();
        return;
    }
    const auto found = all->find(m_productId);
    if (found == all->end() || !found->second.hasDated()) {
        hide();
        return;
    }
    // A copy, since the assign button's action keeps the lots after the provider may have replaced
    // its map.
    const ProductLots lots = found->second;
    const QString day = m_container.read(app_state::storeDayProvider);
    const UnitText units = m_container.read(unitTextProvider);
    const AppLocalizations t = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const QString language = t.localeName();
    const UnitDef def = units.def(m_unitKey);
    const QString unitShort = units.shortName(t, m_unitKey);
    const auto quantityOf
        = [&](double quantity) { return isoText(quantityText(def, language, quantity)) + u' ' + unitShort; };

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("dated-stock-line"));
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel* heading = ui::plainTextLabel(t.catalogItemDatedHeader(), theme.text().labelSmall.withWeight(600), m_body);
    setColour(heading, theme.palette().mutedForeground);
    column->addWidget(heading);

    // Becomes null when the line is destroyed, so an action that fires after that does nothing.
    QPointer<DatedStockLine> self(this);
    for (const Lot& lot : sortFefo(lots.lots)) {
        // Used-up lots and lots without a day get no row here; the undated stock is shown as one
        // sum at the end.
        if (lot.quantity <= 0 || !lot.expiryDate || lot.expiryDate->isEmpty())
            continue;
        const std::optional<int64_t> days = daysUntilExpiry(lot.expiryDate, day);
        // The expiry day itself still counts as valid: 0 days left is not expired, -1 is. When no
        // day count can be worked out, the lot is not marked.
        const bool expired = days && *days < 0;
        const QString text
            = t.expiryEntryUntil(quantityOf(lot.quantity), isoText(formatTypedDayKey(*lot.expiryDate, language)));
        std::function<void()> tap;
        // An empty function is what makes the row a passive one when the line is not editable.
        if (m_editable) {
            tap = [self, lot, day, unit = m_unitKey] {
                if (self)
                    showLotEntrySheet(self, day, lot, unit);
            };
        }
        auto* row = new DatedEntryRow(text, expired, t.expiryBadgeExpired(), std::move(tap), m_body);
        row->setObjectName(QStringLiteral("dated-") + lot.id);
        column->addWidget(row);
    }
    // Rounded to thousandths before the test, so a tiny remainder left by floating-point sums does
    // not bring up the entry: 0.0004 becomes 0 and is hidden, while 2.3456 becomes 2346 and is
    // shown as 2.346.
    const int64_t undatedMilli = std::llround(lots.undated() * 1000);
    if (undatedMilli > 0) {
        QLabel* undated = ui::plainTextLabel(
            t.expiryUndatedEntry(quantityOf(double(undatedMilli) / 1000)), theme.text().bodyMedium, m_body);
        undated->setObjectName(QStringLiteral("dated-undated"));
        undated->setMinimumHeight(kLineHeight);
        setColour(undated, theme.palette().mutedForeground);
        column->addWidget(undated);
        if (m_editable) {
            ui::AppButtonOptions assign;
            assign.label = QStringLiteral("+ ") + t.expiryAssignLink();
            assign.variant = ui::AppButtonVariant::tertiary;
            assign.onPressed = [self, lots, unit = m_unitKey] {
                if (self)
                    showAssignLotSheet(self, lots, unit);
            };
            auto* button = new ui::AppButton(std::move(assign), m_body);
            button->setObjectName(QStringLiteral("dated-assign"));
            auto* line = new QHBoxLayout;
            line->addWidget(button);
            line->addStretch(1);
            column->addLayout(line);
        }
    }
    layout()->addWidget(m_body);
    // Undoes the hide() of an earlier rebuild that found nothing to show.
    show();
}

} // namespace tarlex::stock
