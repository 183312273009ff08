/*
 * Shows one of four pages in a stacked layout, chosen from the list state on each update():
 * loading, error, empty or the rows. User actions leave as signals, so the code here changes no
 * list data itself. The floating add button and the input blocker lie outside the layouts, so
 * placeOverlays() gives them their geometry after a resize and at each update(). The rows go to
 * the list first, and the header is then set from what the list holds.
 */
#include "features/quick_list/view/quick_list_body.h"

#include "core/js_string.h"
#include "core/pos/barcode_digits.h"
#include "features/quick_list/state/quick_list_controller.h"
#include "features/quick_list/view/quick_row_widgets.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/state_views.h"
#include "ui/kit_icons.h"

#include <QEvent>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tarlex::quick_list {

namespace {

// Eats pointer input over the rows while a save runs.
class InputBlocker final : public QWidget {
public:
    explicit InputBlocker(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("quick-save-blocker"));
    }

protected:
    // Returning true ends the handling here, so a press or wheel turn is not passed on to the
    // parent. Other events, painting and resizing among them, take the normal path.
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            event->accept();
            return true;
        default:
            return QWidget::event(event);
        }
    }
};

} // namespace

QuickListBody::QuickListBody(QWidget* parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
{
    const AppLocalizations l = ui::catalogueOf(this);
    m_loadingView = new ui::LoadingView({}, std::chrono::milliseconds(300), this);
    m_stack->addWidget(m_loadingView);
    m_errorView = new ui::ErrorView(
        {}, {}, [this] { Q_EMIT retryPressed(); }, this);
    m_stack->addWidget(m_errorView);
    m_emptyHolder = new QWidget(this);
    new QVBoxLayout(m_emptyHolder);
    m_stack->addWidget(m_emptyHolder);
    m_listHolder = new QWidget(this);
    auto* listColumn = new QVBoxLayout(m_listHolder);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    m_header = new QuickGridHeader(m_listHolder);
    listColumn->addWidget(m_header);
    m_list = new QuickRowList(m_listHolder);
    listColumn->addWidget(m_list, 1);
    connect(m_list, &QuickRowList::horizontalOffset, m_header, &QuickGridHeader::setOffset);
    connect(m_list, &QuickRowList::nearEnd, this, &QuickListBody::nearEnd);
    m_stack->addWidget(m_listHolder);
    m_blocker = new InputBlocker(m_listHolder);
    m_blocker->hide();
    m_addFloating = new ui::AppButton({ .label = l.quickListAddRow(),
                                          .onPressed = [this] { Q_EMIT addRowPressed({}); },
                                          .variant = ui::AppButtonVariant::secondary },
        this);
    m_addFloating->setObjectName(QStringLiteral("quick-add-row"));
    m_addFloating->hide();
}

void QuickListBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

// The button keeps 16 pixels from the trailing side and 12 from the bottom: in a body 400 wide, a
// button 120 wide gets x = 264 left to right and x = 16 right to left.
void QuickListBody::placeOverlays()
{
    if (m_addFloating->isVisible()) {
        const QSize size = m_addFloating->sizeHint();
        const int x = layoutDirection() == Qt::RightToLeft ? 16 : width() - size.width() - 16;
        m_addFloating->setGeometry(x, height() - size.height() - 12, size.width(), size.height());
        m_addFloating->raise();
    }
    m_blocker->setGeometry(m_listHolder->rect());
}

// The changed-only filter is tested before the query, so with both set the empty view speaks of no
// changes rather than no search results.
void QuickListBody::updateEmpty(const QuickListUi& ui)
{
    const AppLocalizations l = ui::catalogueOf(this);
    ui::EmptyState::Options options;
    options.actionIcon = ui::icons::plus.codePoint;
    const QString query = jsTrim(ui.query);
    if (ui.onlyChanged) {
        options.title = l.quickListNoChanges();
        options.actionLabel = l.quickListAddRow();
        options.onAction = [this] { Q_EMIT addRowPressed({}); };
    } else if (!query.isEmpty()) {
        const QString digits = latinizeBarcodeDigits(query);
        static const QRegularExpression code(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4,}")));
        // Only the shown text is cut: a query of 20 characters appears as its first 18 and an
        // ellipsis, while the new row's name gets all 20.
        const QString shown = query.size() > 18 ? query.left(18) + QStringLiteral("…") : query;
        options.title = l.quickListNoResults(shown);
        if (code.match(digits).hasMatch()) {
            options.actionLabel = l.quickListAddWithBarcode(digits);
            options.onAction = [this, digits] { Q_EMIT codeEntered(digits); };
        } else {
            options.actionLabel = l.quickListAddWithName(shown);
            options.onAction = [this, query] {
                FieldTexts texts;
                texts.set(QuickField::name, query);
                Q_EMIT addRowPressed(texts);
            };
        }
    } else {
        options.title = l.quickListEmptyTitle();
        options.message = l.quickListEmptyText();
        options.actionLabel = l.quickListAddRow();
        options.onAction = [this] { Q_EMIT addRowPressed({}); };
    }
    const QString signature = options.title + QLatin1Char('|') + options.actionLabel;
    // With title and label unchanged the current view stays, so repeated updates do not replace a
    // button under the pointer.
    if (signature == m_emptySignature)
        return;
    m_emptySignature = signature;
    // deleteLater() lets a click handler of the old view return before its button is destroyed.
    for (QWidget* old : m_emptyHolder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    auto* empty = new ui::EmptyState(std::move(options), m_emptyHolder);
    empty->setObjectName(QStringLiteral("quick-empty"));
    m_emptyHolder->layout()->addWidget(empty);
}

void QuickListBody::update(const QuickListUi& ui, int margin, QuickRowsContent content)
{
    const QList<QString> keys = ui.visibleKeys();
    if (!ui.ready) {
        m_stack->setCurrentWidget(m_loadingView);
    } else if (ui.failed && keys.isEmpty()) {
        // A failure takes the whole body only when there is nothing to show; rows already there
        // stay on screen.
        m_stack->setCurrentWidget(m_errorView);
    } else if (keys.isEmpty()) {
        updateEmpty(ui);
        m_stack->setCurrentWidget(m_emptyHolder);
    } else {
        m_stack->setCurrentWidget(m_listHolder);
    }
    const bool cards = content.cards;
    m_addFloating->setVisible(cards && ui.ready && !keys.isEmpty());
    m_blocker->setVisible(ui.saving);
    placeOverlays();
    // placeOverlays() sizes the blocker but does not raise it, so it is lifted above header and
    // rows here.
    m_blocker->raise();
    // The header names the pack levels of the first shown row that has them.
    Levels levels;
    for (const QString& key : keys) {
        const QuickBase* base = baseOf(*ui.quick, key);
        if (base && base->levels.pack) {
            levels = base->levels;
            break;
        }
    }
    m_list->setMargins(cards ? 8 : margin, cards ? 8 : margin, cards ? 80 : 0);
    m_header->setVisible(!cards);
    m_list->setContent(keys, ui.hasMore, std::move(content));
    // content was moved into the list above, so the columns are read back from there, and
    // tableWidth() is asked only once the new content is set.
    m_header->setColumns(m_list->content().columns, levels, m_list->tableWidth(), margin);
}

} // namespace tarlex::quick_list
