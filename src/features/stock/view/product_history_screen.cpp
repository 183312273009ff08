/*
 * Shows the stock movements of one product, grouped under day headings, and paints each row
 * itself. Provider changes reach refresh(), which reads the current values and picks one view: a
 * notice for users without write permission, an error, a loading view, an empty state or the list.
 * Scrolling for more raises m_limit and subscribes again with a larger window, so subscribe() and
 * refresh() must build the movement window from the same limit. The delegate reads its rows from
 * the model by index, and its height calculation has to match what it paints.
 */
#include "features/stock/view/product_history_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "app_state/timer/store_day.h"
#include "core/format/datetime.h"
#include "core/i18n_field.h"
#include "core/state/provider_container.h"
#include "data/providers/catalog_providers.h"
#include "data/providers/unit_providers.h"
#include "features/stock/face/movement_texts.h"
#include "features/stock/state/product_history.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/state_views.h"
#include "ui/icons.h"
#include "ui/kit_icons.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/provider_subscriber.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tarlex::stock {

namespace {

// Fixed pixel sizes of the list. The movement height is a minimum, which itemHeight() exceeds when
// a note or a waiting line needs the room.
constexpr int kHeadingHeight = 36;
constexpr int kMovementRowHeight = 44;
constexpr int kTimeWidth = 56;
constexpr int kMaxContentWidth = 760;

int outerMargin(double width)
{
    switch (ui::formFactorOf(width)) {
    case ui::FormFactor::compact:
        return 16;
    case ui::FormFactor::medium:
        return 24;
    // The widest form leaves the switch and takes the 32 below, so the function returns a value on
    // every path.
    case ui::FormFactor::expanded:
        break;
    }
    return 32;
}

} // namespace

// Keeps a reference to the model, not a copy, so the model must exist for as long as this delegate
// paints or measures. The parent must be a widget, because itemHeight() takes the theme from it.
HistoryDelegate::HistoryDelegate(const HistoryModel& model, QObject* parent)
    : ui::ListItemDelegate(parent)
    , m_model(model)
{
}

void HistoryDelegate::paintSurface(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const
{
    const HistoryLine* line = m_model.itemAt(index.row());
    // Headings get no divider. The index may also point to a row the model cannot supply, in which
    // case nothing is drawn.
    if (!line || line->heading)
        return;
    const QRect r = item.rect.toRect();
    painter.setPen(item.theme->palette().border);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
}

// Lays a movement out in three parts: the time at the reading start, the signed quantity at the
// end, and between them the label with its optional note and waiting lines. Right-to-left layouts
// mirror the rectangles by hand.
void HistoryDelegate::paintContent(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const
{
    const HistoryLine* shown = m_model.itemAt(index.row());
    if (!shown)
        return;
    const HistoryLine& line = *shown;
    const ui::TarlexTheme& theme = *item.theme;
    const auto& palette = theme.palette();
    const bool rtl = item.rtl();
    const QRect r = item.rect.toRect();
    if (line.heading) {
        painter.setFont(theme.text().labelMedium.withWeight(600).font());
        painter.setPen(palette.mutedForeground);
        // The 8 pixels taken off the top push the centred heading down, closer to the movements it
        // belongs to than to the day above.
        painter.drawText(r.adjusted(0, 8, 0, 0),
            (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter, line.text);
        return;
    }
    const QFont body = theme.text().bodyMedium.font();
    const QFont small = theme.text().bodySmall.font();
    const QFont strong = theme.text().bodyMedium.withWeight(600).font();
    // The quantity is measured first and takes the width it needs; the label gets what remains and
    // is shortened if necessary, so a long label cannot run into the number.
    const int qtyWidth = QFontMetrics(strong).horizontalAdvance(line.quantity) + 8;
    QRect time(r.left(), r.top(), kTimeWidth, kMovementRowHeight);
    // The + 1 makes up for QRect::right() being the last pixel inside the rectangle. In a row 400
    // wide starting at 0, right() is 399, and a quantity 60 wide starts at 340 and ends at 399.
    QRect qty(r.right() - qtyWidth + 1, r.top(), qtyWidth, kMovementRowHeight);
    if (rtl) {
        time.moveRight(r.right());
        qty.moveLeft(r.left());
    }
    // Leaves a gap of 8 on both sides. In the same 400 pixel row with a 60 pixel quantity, the
    // text starts at 64 and is 268 wide.
    QRect text = r.adjusted(kTimeWidth + 8, 0, -(qtyWidth + 8), 0);
    if (rtl)
        text = r.adjusted(qtyWidth + 8, 0, -(kTimeWidth + 8), 0);
    // The side is already chosen from rtl here. AlignAbsolute stops Qt from swapping left and
    // right a second time in a right-to-left layout.
    const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    const Qt::Alignment end = (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute;
    painter.setFont(body);
    painter.setPen(palette.mutedForeground);
    painter.drawText(time, Qt::AlignLeft | Qt::AlignVCenter, line.time);
    painter.setPen(palette.foreground);
    const int lineHeight = QFontMetrics(body).height();
    // Centres the label within the minimum row height, not the actual one, so it stays level with
    // the time and quantity when further lines follow. With a 20 pixel font it starts 12 below the
    // top of the row.
    int y = r.top() + (kMovementRowHeight - lineHeight) / 2;
    painter.drawText(QRect(text.left(), y, text.width(), lineHeight), start | Qt::AlignVCenter,
        QFontMetrics(body).elidedText(line.label, Qt::ElideRight, text.width()));
    y += lineHeight;
    painter.setFont(small);
    const int smallHeight = QFontMetrics(small).height();
    painter.setPen(palette.mutedForeground);
    if (!line.note.isEmpty()) {
        painter.drawText(QRect(text.left(), y, text.width(), smallHeight), start | Qt::AlignVCenter,
            QFontMetrics(small).elidedText(line.note, Qt::ElideRight, text.width()));
        // Moves on only if a note was drawn, so without one the waiting line takes the place
        // directly under the label.
        y += smallHeight;
    }
    if (line.waiting) {
        painter.setPen(palette.warningForeground);
        painter.drawText(QRect(text.left(), y, text.width(), smallHeight), start | Qt::AlignVCenter,
            ui::catalogueOf(item.widget).catalogItemHistoryWaiting());
    }
    painter.setFont(strong);
    // Anything not negative gets the success colour, including a movement of zero.
    painter.setPen(line.negative ? palette.danger : palette.success);
    painter.drawText(qty, end | Qt::AlignVCenter, line.quantity);
}

// Rows that are not current draw no state at all. For the current row the other flags are cleared
// on a copy, so the base class paints it the same whether or not it is also hovered, pressed or
// selected.
void HistoryDelegate::paintState(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const
{
    if (!item.current)
        return;
    ui::ListItemPaint ring = item;
    ring.selected = false;
    ring.pressed = false;
    ring.hovered = false;
    ui::ListItemDelegate::paintState(painter, ring, index);
}

double HistoryDelegate::itemHeight(ui::ListForm, const QModelIndex& index, double) const
{
    const HistoryLine* line = m_model.itemAt(index.row());
    if (!line)
        return 0;
    if (line->heading)
        return kHeadingHeight;
    const ui::TarlexTheme& theme = ui::themeOf(qobject_cast<const QWidget*>(parent()));
    const int body = QFontMetrics(theme.text().bodyMedium.font()).height();
    const int small = QFontMetrics(theme.text().bodySmall.font()).height();
    // Counts the same optional lines that paintContent() draws; a line added there needs its
    // height added here. With fonts 20 and 16 high, a plain row needs 36 and is raised to 44, one
    // with a note takes 52, and one with a note and a waiting line takes 68.
    const int height = body + (line->note.isEmpty() ? 0 : small) + (line->waiting ? small : 0) + 16;
    return std::max(kMovementRowHeight, height);
}

ProductHistoryScreen::ProductHistoryScreen(
    state::ProviderContainer& container, app_state::Router* router, QString productId, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_productId(std::move(productId))
    , m_limit(kMovementPage)
{
    setObjectName(QStringLiteral("product-history"));
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 8, 16, 8);
    m_column = new QWidget(this);
    m_column->setMaximumWidth(kMaxContentWidth);
    outer->addWidget(m_column);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    ui::AppButtonOptions back;
    // The icon is chosen once here, so the arrow points to the reading start of the layout
    // direction in force when the screen is built.
    const bool rtl = parent && parent->layoutDirection() == Qt::RightToLeft;
    back.icon = rtl ? ui::icons::arrowRight.codePoint : ui::icons::arrowLeft.codePoint;
    back.variant = ui::AppButtonVariant::tertiary;
    back.onPressed = [this] { leave(app_state::Routes::product(m_productId)); };
    auto* backButton = new ui::AppButton(std::move(back), m_column);
    backButton->setObjectName(QStringLiteral("history-back"));
    backButton->setToolTip(t.commonBack());
    header->addWidget(backButton);
    m_title = ui::plainTextLabel(t.productHistoryTitle(), theme.text().titleLarge, m_column);
    m_title->setObjectName(QStringLiteral("history-title"));
    header->addWidget(m_title, 1);
    column->addLayout(header);

    m_offline = ui::plainTextLabel(t.catalogItemHistoryNeedsInternet(), theme.text().bodySmall, m_column);
    m_offline->setObjectName(QStringLiteral("history-offline"));
    m_offline->setWordWrap(true);
    // Stays hidden until refresh() knows that the remote history reported being offline.
    m_offline->hide();
    column->addWidget(m_offline);

    auto* body = new QWidget(m_column);
    m_stack = new QStackedLayout(body);
    column->addWidget(body, 1);
    m_model = new HistoryModel(
        [](const HistoryLine& line, int, int role) -> QVariant {
            if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
                return {};
            if (line.heading)
                return line.text;
            // An empty note would leave two spaces in a row; simplified() reduces them to one, so
            // "14:05", "Sale", "" and "-2" read as "14:05 Sale -2".
            return QStringList { line.time, line.label, line.note, line.quantity }.join(u' ').simplified();
        },
        [this] {
            // One more page of the device's own movements, on the next turn.
            m_limit += kMovementPage;
            // Queued so that the watches are not replaced while the model is still inside the call
            // that asked for more rows.
            QMetaObject::invokeMethod(
                this, [this] { subscribe(); }, Qt::QueuedConnection);
        },
        this);
    // The list is the stack's permanent page; the other views are placed over it and removed again
    // by showState().
    m_list = ui::rowList(body);
    m_list->setObjectName(QStringLiteral("history-list"));
    m_list->setItemDelegate(new HistoryDelegate(*m_model, m_list));
    m_list->setModel(m_model);
    m_stack->addWidget(m_list);
    // Created after the labels, the model and the list, because its callback runs refresh(), which
    // uses all of them.
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    subscribe();
    // subscribe() only schedules a refresh, so this direct call gives the screen its first content
    // before the constructor returns.
    refresh();
}

void ProductHistoryScreen::subscribe()
{
    // The old watches go first; otherwise the movement window with the previous limit would stay
    // subscribed next to the new one.
    m_subscriber->clear();
    m_subscriber->watch(app_state::canProvider(QStringLiteral("product.write")));
    m_subscriber->watch(app_state::sessionProvider);
    m_subscriber->watch(catalogProductProvider(m_productId));
    // The limit is part of the provider's key, so a larger limit means a different provider, not
    // an update of the old one. Each provider that refresh() reads is watched in this method, and
    // a new read there needs a watch here to keep the screen current.
    m_subscriber->watch(productMovementsProvider(MovementWindow(m_productId, m_limit)));
    m_subscriber->watch(productHistoryRemoteProvider(m_productId));
    m_subscriber->watch(app_state::currentStoreProvider);
    m_subscriber->watch(app_state::storeDayProvider);
    m_subscriber->watch(unitTextProvider);
    m_subscriber->scheduleRefresh();
}

void ProductHistoryScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int margin = outerMargin(width());
    // Replaces the side margins set in the constructor with 16, 24 or 32 according to the current
    // width.
    layout()->setContentsMargins(margin, 8, margin, 8);
}

void ProductHistoryScreen::leave(const app_state::Location& fallback)
{
    // Without a router the screen is a plain page over the window, which leaving closes.
    if (m_router)
        m_router->backOr(fallback);
}

// Puts a view in front of the list, or brings the list back when given null. The previous view is
// retired on each call, so callers pass a newly made widget and never the one already showing.
void ProductHistoryScreen::showState(QWidget* state)
{
    if (m_state) {
        ui::retireFromLayout(*m_stack, m_state);
    }
    m_state = state;
    if (state) {
        m_stack->addWidget(state);
        m_stack->setCurrentWidget(state);
    } else {
        m_stack->setCurrentWidget(m_list);
    }
}

void ProductHistoryScreen::refresh()
{
    const AppLocalizations t = ui::catalogueOf(this);
    const bool mayWrite = m_container.read(app_state::canProvider(QStringLiteral("product.write")));
    const auto product = m_container.read(catalogProductProvider(m_productId));
    const auto movements = m_container.read(productMovementsProvider(MovementWindow(m_productId, m_limit)));
    const auto remote = m_container.read(productHistoryRemoteProvider(m_productId));
    // An offline mark counts only once the remote result has arrived; while it is loading or has
    // failed without a value, the screen does not claim to be offline.
    const bool offline = remote.hasValue() && remote.value().offline;

    // The title is set before any of the early returns, so the product's name appears in every
    // state. With no product or no name, the general title stands alone.
    QString title = t.productHistoryTitle();
    if (product.hasValue() && product.value()) {
        const QString name = pickI18n(product.value()->product.nameI18n, t.localeName());
        if (!name.isEmpty())
            title += QStringLiteral(" · ") + name;
    }
    m_title->setText(title);
    m_offline->setVisible(offline && mayWrite);

    // Permission is checked ahead of errors and loading, so a user who may not write sees this
    // notice whatever the data is doing.
    if (!mayWrite) {
        ui::EmptyState::Options owner;
        owner.icon = ui::icons::package.codePoint;
        owner.title = t.catalogViewOwnerChanges();
        owner.actionLabel = t.catalogFormBackToList();
        owner.onAction = [this] { leave(app_state::Routes::products()); };
        auto* state = new ui::EmptyState(std::move(owner), this);
        state->setObjectName(QStringLiteral("history-owner-only"));
        // Empties the model as well, so rows from an earlier refresh do not remain in the covered
        // list.
        m_model->setRows(m_productId, {}, false, false);
        showState(state);
        return;
    }
    // An error takes over only when there is no value to show. If a reload fails but an earlier
    // value is still held, the history stays on screen.
    if ((movements.hasError() && !movements.hasValue()) || (product.hasError() && !product.hasValue())) {
        auto* error = new ui::ErrorView(
            QString(), QString(),
            [this] { m_container.invalidate(productMovementsProvider(MovementWindow(m_productId, m_limit))); }, this);
        error->setObjectName(QStringLiteral("history-error"));
        showState(error);
        return;
    }
    if (!movements.hasValue()) {
        // Refreshes can come several times while the movements load. Keeping an existing loading
        // view avoids rebuilding it, and restarting its 300 ms, each time.
        if (!qobject_cast<ui::LoadingView*>(m_state))
            showState(new ui::LoadingView(QString(), std::chrono::milliseconds(300), this));
        return;
    }
    const std::vector<StockMovementRow>& rows = movements.value();
    // Having no rows proves an empty history only when the remote part is not offline. When it is,
    // the code goes on to an empty list under the offline line instead of stating that there were
    // no movements.
    if (rows.empty() && !offline) {
        ui::EmptyState::Options empty;
        empty.icon = ui::icons::package.codePoint;
        empty.title = t.catalogItemHistoryEmpty();
        empty.actionLabel = t.catalogItemStockChange();
        empty.onAction = [this] { leave(app_state::Routes::product(m_productId)); };
        auto* state = new ui::EmptyState(std::move(empty), this);
        state->setObjectName(QStringLiteral("history-empty"));
        m_model->setRows(m_productId, {}, false, false);
        showState(state);
        return;
    }

    const auto store = m_container.read(app_state::currentStoreProvider);
    // Days and times are worked out in the store's time zone. Until a store is known, the default
    // zone setting is used.
    const ZoneSetting zone = store.hasValue() && store.value() ? ZoneSetting(store.value()->timezone) : ZoneSetting();
    const QString today = m_container.read(app_state::storeDayProvider);
    const UnitText units = m_container.read(unitTextProvider);
    // The product may still be loading at this point, since only the movements are required above.
    // Quantities then use the unit "piece" until a later refresh has the product.
    const QString unitKey
        = product.hasValue() && product.value() ? product.value()->product.unitKey : QStringLiteral("piece");
    const bool cloud = m_container.read(app_state::sessionProvider).appMode == QStringLiteral("cloud");
    std::vector<HistoryLine> lines;
    // Room for the rows and a number of headings; more days than that only cost a reallocation.
    lines.reserve(rows.size() + 16);
    QString lastDay;
    int local = 0;
    for (const StockMovementRow& row : rows) {
        if (row.pushState != 2)
            ++local;
        const QString day = storeDayKey(row.createdAt, zone);
        // A heading is added whenever the day differs from that of the row before, so the rows
        // must arrive in time order or a day would be headed twice. Two movements on one day and
        // one on the next give heading, line, line, heading, line.
        if (day != lastDay) {
            HistoryLine heading;
            heading.heading = true;
            heading.text = movementDayLabel(t, row.createdAt, zone, today);
            lines.push_back(std::move(heading));
            lastDay = day;
        }
        HistoryLine line;
        line.time = formatTime(QVariant(row.createdAt), zone);
        line.label = stockMovementLabel(t, row.typeKey);
        line.note = movementNoteText(t, row.note).value_or(QString());
        // The mark appears only in cloud mode; elsewhere a row with push state 0 is shown like any
        // other.
        line.waiting = cloud && row.pushState == 0;
        line.quantity = signedMovement(t, unitKey, row.qtyDeltaMilli, units);
        line.negative = row.qtyDeltaMilli < 0;
        line.movementId = row.id;
        lines.push_back(std::move(line));
    }
    // A full page of the device's own rows means older ones may follow.
    ui::SharedPages<HistoryLine> pages;
    pages.append(std::move(lines));
    // Compares local, not the total number of rows. With a limit of 50, 50 local rows plus 10
    // others offer another page, while 49 local plus 20 others do not, although 69 rows are shown.
    m_model->setRows(m_productId, std::move(pages), local >= m_limit, false);
    showState(nullptr);
}

} // namespace tarlex::stock
