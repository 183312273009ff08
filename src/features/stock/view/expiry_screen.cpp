/*
 * Reads the dated lots and the user's rights from providers, turns them into list rows, and shows
 * them as tiles above a list, or shows a loading, error or empty view instead. A change in a
 * watched provider runs refresh(), which leads through makeItems() and showItems() to settle();
 * settle() either rebuilds the page or writes new counts into the standing tiles. Rows are made on
 * the window's thread or on a pool thread, and m_run ties a finished batch to the request that
 * began it. The model belongs to the screen and not to the page, so a rebuilt page lists the same
 * rows. Presses in the list go through openRow() to the router, or through writeOffRow() to a
 * sheet whose body checks the quantity and books it.
 */
#include "features/stock/view/expiry_screen.h"

#include "app_state/router/redirect.h"
#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/catalog/catalog_input.h"
#include "core/catalog/stock_text.h"
#include "core/format/datetime.h"
#include "core/i18n_field.h"
#include "core/js_string.h"
#include "core/state/provider_container.h"
#include "data/providers/unit_providers.h"
#include "features/stock/flow/stock_flow.h"
#include "features/stock/state/expiry_data.h"
#include "features/stock/view/expiry_items.h"
#include "features/stock/view/expiry_list.h"
#include "l10n/catalog_texts.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/autofocus.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/controls/notices.h"
#include "ui/controls/sheet_submit.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/forms/field_validation.h"
#include "ui/kit_icons.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarlex::stock {

namespace {

// The content width from which the week and month tiles carry their hints: at 480 they do, at 479
// they do not.
constexpr int kTilesHintWidth = 480;

void paintTone(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// One summary tile: a rounded box with the count, the label and an optional hint.
class ExpiryTile final : public QWidget {
public:
    // `key` becomes the object name, by which fillTiles() finds the tile again, so the two places
    // must agree on it.
    ExpiryTile(const QString& key, int count, const QString& label, const QString& hint, QColor background,
        QColor foreground, QWidget* parent)
        : QWidget(parent)
        , m_background(std::move(background))
    {
        setObjectName(key);
        setAccessibleName(label + QStringLiteral(": ") + QString::number(count));
        m_label = label;
        const ui::TarlexTheme& theme = ui::themeOf(parent);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 10, 12, 10);
        column->setSpacing(2);
        QLabel* number = ui::plainTextLabel(QString::number(count), theme.text().headlineSmall.withWeight(700), this);
        number->setObjectName(QStringLiteral("tile-count"));
        m_count = number;
        // The digits keep their left-to-right order in a right-to-left language too.
        number->setLayoutDirection(Qt::LeftToRight);
        paintTone(number, foreground);
        column->addWidget(number);
        QLabel* name = ui::plainTextLabel(label, theme.text().labelLarge, this);
        name->setWordWrap(true);
        // Room for two lines of the label and 2 pixels more: with a line height of 20 the cap is
        // 42. It also bounds how far a long translation can stretch the row of tiles.
        name->setMaximumHeight(int(std::ceil(theme.text().labelLarge.lineHeight() * 2)) + 2);
        paintTone(name, foreground);
        column->addWidget(name);
        if (!hint.isEmpty()) {
            QLabel* small = ui::plainTextLabel(hint, theme.text().bodySmall, this);
            small->setObjectName(QStringLiteral("tile-hint"));
            paintTone(small, foreground);
            column->addWidget(small);
        }
        // Takes up the spare height, so that in a row of uneven tiles the texts stay at the top.
        column->addStretch(1);
    }

    // A refresh changes the count where it stands.
    void setCount(int count)
    {
        // The count is both in the label and in the accessible name, so both change together;
        // m_label is kept for building the second.
        m_count->setText(QString::number(count));
        setAccessibleName(m_label + QStringLiteral(": ") + QString::number(count));
    }

protected:
    // Fills just the rounded shape; the corners outside it show what lies behind the tile.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(path, m_background);
    }

private:
    QColor m_background;
    QString m_label;
    QLabel* m_count = nullptr;
};

// Up to this many lots the rows are made at once, in a few milliseconds; more are made on a
// worker, and the rows shown meanwhile stay.
constexpr size_t kRowsMadeHere = 400;

// Compares field by field and in order: lists of different lengths differ, and so do the same
// units in another order, which leads to the rows being made again.
bool sameUnits(const std::vector<StoreUnitRef>& a, const std::vector<StoreUnitRef>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const StoreUnitRef& x, const StoreUnitRef& y) {
        return x.id == y.id && x.builtinKey == y.builtinKey && x.name == y.name && x.allowsDecimal == y.allowsDecimal
            && x.isActive == y.isActive && x.createdAt == y.createdAt;
    });
}

// The body of the write-off sheet. It keeps its own copy of the row, so a refresh of the list
// while the sheet is open changes neither the lot nor the limit it checks against.
class WriteOffBody final : public QWidget {
public:
    // The limit is held in whole thousandths: a lot of 2.5 gives 2500. Rounding matters here,
    // since 1.005 * 1000 falls just under 1005 in floating point and cutting it off would give
    // 1004.
    WriteOffBody(state::ProviderContainer& container, ui::SheetSubmit& submit, ExpiryRow row, ui::AdaptiveSheet& sheet,
        QWidget* parent)
        : QWidget(parent)
        , m_flow(stockPorts(container))
        , m_row(std::move(row))
        , m_sheet(&sheet)
        , m_maxMilli(std::llround(m_row.entry.lot.quantity * 1000))
    {
        setObjectName(QStringLiteral("writeoff-body"));
        const AppLocalizations t = ui::catalogueOf(parent);
        const ui::TarlexTheme& theme = ui::themeOf(parent);
        const UnitText units = container.read(unitTextProvider);
        // Whether the unit refuses fractions; the keyboard, the validator and save() all go by it.
        m_whole = !units.def(m_row.unitKey).decimal;
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        QLabel* name
            = ui::plainTextLabel(pickI18n(m_row.product.nameI18n, t.localeName()), theme.text().titleSmall, this);
        name->setWordWrap(true);
        column->addWidget(name);
        QLabel* hint = ui::plainTextLabel(t.expiryWriteOffHint(), theme.text().bodySmall, this);
        paintTone(hint, theme.palette().mutedForeground);
        column->addWidget(hint);
        ui::KTextFieldOptions qty;
        qty.label = t.expiryQuantityMax(milliToInput(m_maxMilli), units.shortName(t, m_row.unitKey));
        // The field starts at the lot's whole quantity, so submitting it untouched writes the
        // entire lot off.
        qty.initialValue = milliToInput(m_maxMilli);
        qty.keyboardType = m_whole ? ui::KeyboardType::number : ui::KeyboardType::decimal;
        qty.ltr = true;
        // A text that does not parse reports its own error first; then the limit is checked in
        // thousandths. With a lot of 2.5, an entry read as 3000 is above 2500 and is refused,
        // while 2500 itself passes.
        qty.validator = [this, t](const QString& text) -> std::optional<QString> {
            const Parsed<int64_t> parsed = parseQuantityMilli(text, m_whole, false, true);
            if (parsed.error)
                return inputErrorText(t, parsed.error);
            if (parsed.value && *parsed.value > m_maxMilli)
                return t.expiryQuantityInvalid(milliToInput(m_maxMilli));
            return std::nullopt;
        };
        // Submitting from the field goes through the same helper as the sheet's button, so both
        // end in save().
        qty.onSubmitted = [&submit](const QString&) { submit.submit(); };
        m_qty = new ui::KTextField(std::move(qty), this);
        m_qty->setObjectName(QStringLiteral("writeoff-qty"));
        column->addWidget(m_qty);
        submit.setSubmitAction([this] { save(); });
    }

private:
    // Validates, books, and closes the sheet only after the booking has returned. If the booking
    // throws, the sheet stays open with the typed quantity and an error notice, so the user can
    // try again.
    void save()
    {
        if (!m_sheet || !ui::validateForm(*this))
            return;
        // Parsed with the same arguments as in the validator, so that the quantity booked is the
        // one that was checked.
        const int64_t quantity = parseQuantityMilli(m_qty->text(), m_whole, false, true).value.value_or(0);
        const AppLocalizations t = ui::catalogueOf(this);
        try {
            m_flow.writeOffLot(m_row.entry.lot.id, quantity);
        } catch (...) {
            ui::showNotice(this, t.commonErrorGeneric(), ui::NoticeKind::error);
            return;
        }
        // Looked up before the sheet closes, because the search starts from this widget; the
        // notice itself is shown after the close.
        const std::optional<ui::Notices> notices = ui::Notices::maybeOf(this);
        m_sheet->close(QVariant(true));
        if (notices)
            notices->show(t.expiryWrittenOff(), ui::NoticeKind::success);
    }

    StockFlow m_flow;
    ExpiryRow m_row;
    // Becomes null when the sheet is destroyed, and save() then does nothing.
    QPointer<ui::AdaptiveSheet> m_sheet;
    int64_t m_maxMilli;
    bool m_whole = true;
    ui::KTextField* m_qty = nullptr;
};

} // namespace

ExpiryScreen::ExpiryScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_self(std::make_shared<QPointer<ExpiryScreen>>(this))
{
    setObjectName(QStringLiteral("expiry-screen"));
    // The write-off sheet is built inside the screen's providers, found from the screen: the
    // program's window holds no container of its own.
    ui::attachContainerScope(*this, container);
    // The model is a child of the screen, which deletes it; release() gives up the second
    // ownership, which would otherwise delete it twice.
    m_model = expiryListModel(this).release();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(expiryDataProvider);
    m_subscriber->watch(app_state::canProvider(QStringLiteral("product.write")));
    m_subscriber->watch(app_state::canProvider(QStringLiteral("product.cost.read")));
    m_subscriber->watch(app_state::currentUserProvider);
    m_subscriber->watch(app_state::storeProfileProvider);
    m_subscriber->watch(unitTextProvider);
    // The first fill, without waiting for a provider to change. It needs the model and the layout,
    // so it comes after both.
    refresh();
}

ui::AdaptiveListView* ExpiryScreen::listView() const
{
    return m_list.data();
}

// A value is asked for before anything else, so a state that carries one keeps the rows up
// whatever else it reports. Without a value the screen is emptied and settle() picks the loading
// or the error view.
void ExpiryScreen::refresh()
{
    const state::AsyncValue<SharedExpiryData> data = m_container.read(expiryDataProvider);
    if (data.hasValue() && data.value()) {
        makeItems(data.value());
        return;
    }
    // No lots yet, or they could not be read: no rows, and no late rows of an earlier making.
    ++m_run;
    // Forgotten along with the rows: if the same data came back, makeItems() would otherwise find
    // nothing changed and return, leaving the model empty.
    m_madeFrom.reset();
    m_shown.reset();
    m_model->setRows({});
    m_kinds.reset();
    settle();
}

// Gathers everything the rows' texts and buttons depend on, stops if it equals what the last rows
// were made from, and otherwise makes new rows here or on a worker. Anything new that affects a
// row must also go into MadeFrom and into the comparison, or a change in it will not reach the
// list.
void ExpiryScreen::makeItems(const SharedExpiryData& data)
{
    const AppLocalizations t = ui::catalogueOf(this);
    const std::optional<app_state::SessionUser> user = m_container.read(app_state::currentUserProvider);
    MadeFrom from;
    from.data = data;
    from.language = t.localeName();
    from.mayWrite = m_container.read(app_state::canProvider(QStringLiteral("product.write")));
    from.showCost = m_container.read(app_state::canProvider(QStringLiteral("product.cost.read")));
    if (user)
        from.role = user->role;
    from.profile = m_container.read(app_state::storeProfileProvider);
    from.features = m_container.read(app_state::storeFeaturesProvider);
    const UnitText units = m_container.read(unitTextProvider);
    from.units = units.refs();
    // Returning before m_run is raised keeps a batch still on the worker valid, since it was begun
    // from these same inputs. The profile is compared by its address, not its contents.
    if (m_madeFrom && m_madeFrom->data == from.data && m_madeFrom->language == from.language
        && m_madeFrom->mayWrite == from.mayWrite && m_madeFrom->showCost == from.showCost
        && m_madeFrom->role == from.role && m_madeFrom->profile == from.profile && m_madeFrom->features == from.features
        && sameUnits(m_madeFrom->units, from.units))
        return;
    ExpiryItemsInput input { .data = data,
        .t = t,
        .units = units,
        .moneyTag = ui::moneyLocaleTag(this),
        .mayWrite = from.mayWrite,
        .showCost = from.showCost,
        .role = from.role,
        .profile = from.profile,
        .features = from.features,
        .fonts = expiryRowFonts(this) };
    // Recorded when the making begins, not when it ends, so a second refresh with the same inputs
    // does not start another batch. It comes after `input` is filled because the move empties
    // `from`.
    m_madeFrom = std::move(from);
    // Numbers this batch. If run 4 is still on the worker when run 5 begins, m_run is 5 and
    // showItems() drops the rows of run 4 when they arrive.
    const int run = ++m_run;
    if (data->rows.size() <= kRowsMadeHere) {
        std::vector<ExpiryListItem> items = expiryListItems(input);
        std::shared_ptr<const ExpiryRowKinds> kinds = expiryRowKinds(items);
        showItems(run, data, std::move(items), std::move(kinds));
        return;
    }
    // Made beside the window, with what the rows' heights follow from; the rows shown
    // meanwhile stay, the keys on them too.
    QThreadPool::globalInstance()->start([input = std::move(input), self = m_self, run] {
        auto items = std::make_shared<std::vector<ExpiryListItem>>(expiryListItems(input));
        std::shared_ptr<const ExpiryRowKinds> kinds = expiryRowKinds(*items);
        // Queued to the application object, so the call runs in the main thread's event loop. The
        // screen is looked up there, where it is also destroyed, and a screen gone by then gives
        // null and the rows are dropped.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, run, data = input.data, items, kinds] {
                if (ExpiryScreen* screen = self->data())
                    screen->showItems(run, data, std::move(*items), kinds);
            },
            Qt::QueuedConnection);
    });
}

// Puts a finished batch on screen, in an order that matters: the rows first, then the kinds that
// describe them, then m_shown, which settle() reads to choose the page.
void ExpiryScreen::showItems(
    int run, SharedExpiryData data, std::vector<ExpiryListItem> items, std::shared_ptr<const ExpiryRowKinds> kinds)
{
    if (run != m_run)
        return;
    // The first rows come whole; later ones change the rows in place, so that the list keeps
    // its current row and the page its scroll.
    if (m_model->rowCount() == 0 && !items.empty())
        m_model->resetRows(std::move(items));
    else
        m_model->setRows(std::move(items));
    m_kinds = std::move(kinds);
    // Without a list yet, the kinds wait in m_kinds until content() builds one.
    if (m_list)
        expiryListTakeKinds(*m_list, m_kinds);
    m_shown = std::move(data);
    settle();
}

// Names the kind of page to show. Rows already shown decide before the provider is asked, so a
// list stays a list while newer data is on its way.
QString ExpiryScreen::shape() const
{
    if (m_shown)
        return m_shown->rows.empty() ? QStringLiteral("empty") : QStringLiteral("list");
    return m_container.read(expiryDataProvider).hasError() ? QStringLiteral("error") : QStringLiteral("loading");
}

// Rebuilds when there is no page yet or its kind has changed. Going from 12 lots to 9 stays "list"
// and changes just the tiles' counts, as the model has already updated the rows; going to 0 lots
// becomes "empty" and builds a new page.
void ExpiryScreen::settle()
{
    const QString now = shape();
    if (!m_page || now != m_shape) {
        rebuild();
        return;
    }
    fillTiles();
}

void ExpiryScreen::rebuild()
{
    m_shape = shape();
    // Read before the old page is retired and given to its successor below, so a rebuild does not
    // jump to the top; the first page starts at 0.
    const double offset = m_page ? m_page->scrollOffset() : 0;
    if (m_page) {
        ui::retireFromLayout(*layout(), m_page);
    }
    const AppLocalizations t = ui::catalogueOf(this);
    ui::KSliverPage::Options options;
    options.title = t.expiryTitle();
    options.subtitle = t.expirySubtitle();
    options.maxWidth = 1280;
    options.slivers = [this](QWidget& parent, const ui::KPageLayout& layout) { return content(parent, layout); };
    m_page = new ui::KSliverPage(std::move(options), this);
    layout()->addWidget(m_page);
    m_page->show();
    m_page->setScrollOffset(offset);
}

// Builds the widgets for the current shape, all under the parent the page hands in. It must test
// m_shown and the provider in the same order as shape(), or the page would differ from the name
// kept in m_shape.
std::vector<QWidget*> ExpiryScreen::content(QWidget& parent, const ui::KPageLayout& layout)
{
    const AppLocalizations t = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    if (!m_shown) {
        if (m_container.read(expiryDataProvider).hasError()) {
            QPointer<ExpiryScreen> self(this);
            // Retrying invalidates the watched provider, and its new state comes back through
            // refresh(). The guarded pointer makes the callback do nothing once the screen is
            // gone.
            auto* error = new ui::ErrorView(
                QString(), QString(),
                [self] {
                    if (self)
                        self->m_container.invalidate(expiryDataProvider);
                },
                &parent);
            error->setObjectName(QStringLiteral("expiry-error"));
            return { error };
        }
        auto* loading = new ui::LoadingView(QString(), std::chrono::milliseconds(300), &parent);
        loading->setObjectName(QStringLiteral("expiry-loading"));
        return { loading };
    }
    const ExpiryData& value = *m_shown;
    if (value.rows.empty()) {
        ui::EmptyState::Options empty;
        empty.icon = ui::icons::calendar.codePoint;
        empty.title = t.expiryEmptyTitle();
        empty.message = t.expiryEmptyHint();
        empty.actionLabel = t.expiryEmptyAction();
        QPointer<ExpiryScreen> self(this);
        empty.onAction = [self] {
            // The screen may be built without a router; the button then does nothing.
            if (self && self->m_router)
                self->m_router->go(app_state::Routes::products());
        };
        auto* state = new ui::EmptyState(std::move(empty), &parent);
        state->setObjectName(QStringLiteral("expiry-empty"));
        return { state };
    }

    std::vector<QWidget*> parts;
    auto* tiles = new QWidget(&parent);
    tiles->setObjectName(QStringLiteral("expiry-tiles"));
    auto* row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const bool hints = layout.contentWidth() >= kTilesHintWidth;
    const ui::StatusColors danger = ui::statusColors(theme.palette(), ui::StatusTone::danger);
    const ui::StatusColors warn = ui::statusColors(theme.palette(), ui::StatusTone::warn);
    // The week tile has a fill of its own but shares the warning foreground with the month tile,
    // so the fill is what tells the two apart.
    const QColor weekFill = theme.palette().tint(QColor(0xEA, 0x58, 0x0C), 0.14);
    // The equal stretch of 1 gives the three tiles the same share of the width.
    row->addWidget(new ExpiryTile(QStringLiteral("expiry-tile-expired"), value.expiredCount, t.expiryTileExpired(),
                       QString(), danger.background, danger.foreground, tiles),
        1);
    row->addWidget(new ExpiryTile(QStringLiteral("expiry-tile-week"), value.weekCount, t.expiryTileWeek(),
                       hints ? t.expiryTileWeekHint() : QString(), weekFill, warn.foreground, tiles),
        1);
    row->addWidget(new ExpiryTile(QStringLiteral("expiry-tile-month"), value.monthCount, t.expiryTileMonth(),
                       hints ? t.expiryTileMonthHint() : QString(), warn.background, warn.foreground, tiles),
        1);
    m_tiles = tiles;
    parts.push_back(tiles);

    QPointer<ExpiryScreen> self(this);
    // showItems() has stored the kinds by the time it settles, so they match the rows the model
    // holds. The width is passed so that the first measuring of the rows already uses it.
    ui::AdaptiveListView* list = expiryList(
        *m_model, m_kinds, layout.segmentWidth(),
        [self](int row) {
            if (self)
                self->openRow(row);
        },
        [self](int row) {
            if (self)
                self->writeOffRow(row);
        },
        &parent);
    m_list = list;
    parts.push_back(list);
    return parts;
}

// Does nothing on a page without tiles: m_tiles becomes null when the widget is destroyed, and
// m_shown is empty while loading or after an error.
void ExpiryScreen::fillTiles()
{
    if (!m_tiles || !m_shown)
        return;
    const std::pair<const char*, int> counts[] = {
        { "expiry-tile-expired", m_shown->expiredCount },
        { "expiry-tile-week", m_shown->weekCount },
        { "expiry-tile-month", m_shown->monthCount },
    };
    for (const auto& [name, count] : counts) {
        // ExpiryTile does not declare Q_OBJECT, so the search goes by name for a plain QWidget and
        // dynamic_cast then finds the tile's real type.
        if (auto* tile = dynamic_cast<ExpiryTile*>(m_tiles->findChild<QWidget*>(QString::fromLatin1(name))))
            tile->setCount(count);
    }
}

// The row number is resolved against the model as it is now, and the row's own flag is checked
// again before the product opens.
void ExpiryScreen::openRow(int row)
{
    const ExpiryListItem* item = m_model->itemAt(row);
    if (!item || !item->tappable || !m_router)
        return;
    m_router->push(app_state::Routes::product(item->row.product.id));
}

// Checks the flag again as well, so a row that offers no write-off opens no sheet. The sheet
// receives the row's data, not its number, which may shift with the next refresh.
void ExpiryScreen::writeOffRow(int row)
{
    const ExpiryListItem* item = m_model->itemAt(row);
    if (!item || !item->writeOff)
        return;
    showWriteOffSheet(this, item->row);
}

// The body and the submit button are made by separate callbacks that share one SheetSubmit through
// `helper`. The builder fills it, so it has to run before the submit action for that button to
// appear.
void showWriteOffSheet(QWidget* context, const ExpiryRow& row)
{
    if (!context)
        return;
    const AppLocalizations t = ui::catalogueOf(context);
    // Shared by both callbacks, so it lives on after this function returns; the inner pointer
    // turns null when the SheetSubmit is destroyed.
    auto helper = std::make_shared<QPointer<ui::SheetSubmit>>();
    ui::AdaptiveSheetOptions options;
    options.title = t.expiryWriteOffTitle();
    options.builder = ui::withProviders(context,
        [helper, row](state::ProviderContainer& container, QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
            // Made before the body, whose constructor registers save() with it.
            auto* submit = new ui::SheetSubmit(&parent);
            *helper = submit;
            return new WriteOffBody(container, *submit, row, sheet, &parent);
        });
    options.actions.push_back([label = t.commonCancel()](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        ui::AppButtonOptions cancel;
        cancel.label = label;
        cancel.variant = ui::AppButtonVariant::secondary;
        QPointer<ui::AdaptiveSheet> owner(&sheet);
        // Closes without a result, whereas a finished write-off closes with true.
        cancel.onPressed = [owner] {
            if (owner)
                owner->close();
        };
        auto* button = new ui::AppButton(std::move(cancel), &parent);
        button->setObjectName(QStringLiteral("writeoff-cancel"));
        return button;
    });
    options.actions.push_back([helper, label = t.expiryWriteOff()](QWidget& parent, ui::AdaptiveSheet&) -> QWidget* {
        ui::SheetSubmit* submit = helper->data();
        // Without a SheetSubmit an empty widget stands in, so the callback still returns one.
        if (!submit)
            return new QWidget(&parent);
        ui::AppButton* button = submit->button(parent, std::nullopt, label);
        button->setObjectName(QStringLiteral("writeoff-submit"));
        // The sheet opens from a click on the list with the keys on nothing: they start on the
        // write-off, as on the other confirmations, so that Return there writes the lot off and
        // Escape still cancels.
        ui::autofocusSoon(*button);
        return button;
    });
    ui::showAdaptiveSheet(context, std::move(options));
}

} // namespace tarlex::stock
