/*
 * Builds the section above the grid: heading, undo and discard, mode switch, search, filters and
 * the hints. The constructor creates the widgets once but leaves the search and filter rows empty;
 * setCompact() fills those rows and can rearrange them later, and update() brings the buttons,
 * mode, pill and category box in line with a QuickListUi. What the user does leaves as signals, so
 * no list state is changed here, while focus on the search line is reported straight to the hub.
 */
#include "features/quick_list/view/quick_list_top.h"

#include "features/quick_list/state/quick_list_controller.h"
#include "features/quick_list/view/quick_hub.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::quick_list {

namespace {

void setQuickMuted(QLabel* label, const QColor& colour)
{
    // Works on a copy of the label's palette, so roles other than WindowText, the one a QLabel
    // draws its text with, keep their colours.
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
}

} // namespace

QuickListTop::QuickListTop(QuickHub* hub, QWidget* parent)
    : QWidget(parent)
    , m_hub(hub)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* top = new QVBoxLayout(this);
    top->setSpacing(8);
    auto* head = new QHBoxLayout;
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("quick-back"));
    // The arrow points to the side where reading starts, so it is mirrored in right-to-left
    // layouts; the direction is read once, during construction.
    back->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"));
    back->setToolTip(l.commonBack());
    back->setAccessibleName(l.commonBack());
    back->setMinimumSize(44, 44);
    // Without a focus policy a click leaves the keyboard focus where it was, for example in the
    // search line.
    back->setFocusPolicy(Qt::NoFocus);
    connect(back, &QToolButton::clicked, this, &QuickListTop::backPressed);
    head->addWidget(back);
    m_title = ui::plainTextLabel(l.quickListTitle(), theme.text().titleLarge, this);
    m_title->setAccessibleName(l.quickListTitle());
    head->addWidget(m_title, 1);
    m_discard = new ui::AppButton({ .label = l.quickListDiscard(),
                                      .variant = ui::AppButtonVariant::tertiary,
                                      .icon = ui::icons::close.codePoint },
        this);
    m_discard->setObjectName(QStringLiteral("quick-discard"));
    m_discard->setToolTip(l.quickListDiscard());
    head->addWidget(m_discard);
    m_undo = new ui::AppButton({ .label = l.quickListUndo(), .variant = ui::AppButtonVariant::tertiary }, this);
    m_undo->setObjectName(QStringLiteral("quick-undo"));
    m_undo->setToolTip(l.quickListUndo());
    head->addWidget(m_undo);
    top->addLayout(head);
    m_subtitle = ui::plainTextLabel(l.quickListSubtitle(), theme.text().bodyMedium, this);
    m_subtitle->setWordWrap(true);
    m_subtitle->setContentsMargins(48, 0, 0, 0);
    setQuickMuted(m_subtitle, theme.palette().mutedForeground);
    top->addWidget(m_subtitle);
    // The keys are fixed words and only the labels are translated: picking "count" emits
    // modeChosen(true), "edit" emits modeChosen(false). update() selects with the same two keys,
    // so they have to match there.
    m_mode = new ui::SegmentedChoice(
        { { QStringLiteral("edit"), l.quickListModeEdit() }, { QStringLiteral("count"), l.quickListModeCount() } },
        QStringLiteral("edit"), [this](const QString& key) { Q_EMIT modeChosen(key == QLatin1String("count")); }, this);
    m_mode->setObjectName(QStringLiteral("quick-mode"));
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(m_mode);
    modeRow->addStretch(1);
    top->addLayout(modeRow);
    m_modeHint = ui::plainTextLabel(l.quickListModeCountHint(), theme.text().bodySmall, this);
    m_modeHint->setObjectName(QStringLiteral("quick-mode-hint"));
    m_modeHint->setWordWrap(true);
    setQuickMuted(m_modeHint, theme.palette().mutedForeground);
    top->addWidget(m_modeHint);

    m_search = new ui::SearchField({ .hint = l.quickListSearch(),
                                       .onChanged = [this](const QString& text) { Q_EMIT searchChanged(text); },
                                       .onSubmitted = [this](const QString& text) { Q_EMIT searchSubmitted(text); },
                                       .onCleared = [this] { Q_EMIT searchCleared(); } },
        this);
    m_search->setObjectName(QStringLiteral("quick-search"));
    m_searchLine = m_search->lineEdit();
    // Focus events arrive at the inner line edit, not at the SearchField around it, so the filter
    // sits on the line itself.
    m_searchLine->installEventFilter(this);
    auto* camera = new QToolButton(this);
    camera->setObjectName(QStringLiteral("quick-camera"));
    // The icon face's scan glyph: a symbol the text faces lack sends Qt through the system's fonts.
    camera->setText(ui::iconText(ui::icons::scanBarcode.codePoint));
    camera->setFont(ui::iconFont(20));
    camera->setToolTip(l.catalogScanCamera());
    camera->setAccessibleName(l.catalogScanCamera());
    camera->setFixedSize(48, 48);
    camera->setFocusPolicy(Qt::NoFocus);
    connect(camera, &QToolButton::clicked, this, &QuickListTop::cameraPressed);
    m_camera = camera;
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("quick-category"));
    m_category->setToolTip(l.commonCategory());
    m_category->setMinimumHeight(48);
    m_category->setFocusPolicy(Qt::NoFocus);
    // QComboBox emits activated only for a choice by the user, so setting the index in update()
    // doesn't come back as a new filter. The first entry carries an empty id, which becomes
    // std::nullopt, meaning no category filter; any other entry sends its id.
    connect(m_category, &QComboBox::activated, this, [this](int index) {
        const QString id = m_category->itemData(index).toString();
        Q_EMIT categoryChosen(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    // The tap asks for the opposite of what the pill shows: a selected pill emits false. update()
    // later sets the pill from the state.
    m_onlyChanged = new ui::KChoicePill({ .onTap = [this] { Q_EMIT onlyChangedToggled(!m_onlyChanged->selected()); },
                                            .label = l.quickListOnlyChanged() },
        this);
    m_onlyChanged->setObjectName(QStringLiteral("quick-only-changed"));
    m_addTop = new ui::AppButton({ .label = l.quickListAddRow(),
                                     .onPressed = [this] { Q_EMIT addRowPressed(); },
                                     .variant = ui::AppButtonVariant::secondary },
        this);
    m_addTop->setObjectName(QStringLiteral("quick-add-row"));
    m_searchRow = new QHBoxLayout;
    m_filterRow = new QHBoxLayout;
    top->addLayout(m_searchRow);
    top->addLayout(m_filterRow);
    m_keysHint = ui::plainTextLabel(l.quickListKeysHint(), theme.text().labelSmall, this);
    setQuickMuted(m_keysHint, theme.palette().mutedForeground);
    top->addWidget(m_keysHint);
}

QuickListTop::~QuickListTop()
{
    // Child widgets are deleted by the QWidget base destructor, after this body, so the line can
    // still be reached here.
    releaseSearchLine();
}

void QuickListTop::releaseSearchLine()
{
    // The line still sends events while it is being destroyed with this section, when it is no
    // longer a line edit: the filter lets go of it first.
    if (m_searchLine)
        m_searchLine->removeEventFilter(this);
    // Clearing the pointer makes a second call do nothing and switches off the branch in
    // eventFilter().
    m_searchLine = nullptr;
}

bool QuickListTop::eventFilter(QObject* watched, QEvent* event)
{
    if (m_searchLine && watched == m_searchLine) {
        if (event->type() == QEvent::FocusIn)
            m_hub->focusGained(std::nullopt, m_searchLine);
        else if (event->type() == QEvent::FocusOut)
            m_hub->focusLost(m_searchLine);
    }
    // The base filter returns false, so the line still handles its own focus events after the hub
    // has heard of them.
    return QWidget::eventFilter(watched, event);
}

void QuickListTop::setCompact(bool compact)
{
    // A repeated call with the same layout ends here, before any widget is taken out of its row.
    if (m_compact == compact)
        return;
    m_compact = compact;
    const AppLocalizations l = ui::catalogueOf(this);
    m_subtitle->setVisible(!compact);
    m_keysHint->setVisible(!compact);
    m_addTop->setVisible(!compact);
    // Discard keeps its icon when the label is emptied, but undo was built without one, so its
    // short label has to be a symbol. The tooltips keep the full wording.
    m_discard->setLabel(compact ? QString() : l.quickListDiscard());
    m_undo->setLabel(compact ? QStringLiteral("↶") : l.quickListUndo());
    // Each widget is taken out of both rows, whichever holds it; removing it from a row it isn't
    // in does nothing. The widgets themselves live on, and the order of the calls below decides
    // their new places.
    for (QWidget* widget :
        std::initializer_list<QWidget*> { m_search, m_camera, m_category, m_onlyChanged, m_addTop }) {
        m_searchRow->removeWidget(widget);
        m_filterRow->removeWidget(widget);
    }
    const int margin = compact ? 16 : 24;
    layout()->setContentsMargins(margin, 12, margin, 8);
    // The search field is the only widget in its row with a stretch factor, so it takes the spare
    // width.
    m_searchRow->addWidget(m_search, compact ? 1 : 3);
    m_searchRow->addWidget(m_camera);
    // Compact gives two rows, search with camera and then category with pill; otherwise all of
    // them share the search row.
    QHBoxLayout* filters = compact ? m_filterRow : m_searchRow;
    filters->addWidget(m_category, compact ? 1 : 0);
    // QWIDGETSIZE_MAX lifts the 220 limit again when the layout turns compact after having been
    // wide.
    m_category->setMaximumWidth(compact ? QWIDGETSIZE_MAX : 220);
    filters->addWidget(m_onlyChanged);
    if (!compact)
        m_searchRow->addWidget(m_addTop);
}

void QuickListTop::update(const QuickListUi& ui, const std::vector<std::pair<QString, QString>>& categoryNames)
{
    const bool dirty = ui.dirty();
    m_discard->setVisible(dirty);
    // An empty function takes the handler away while a save runs, so a press can't emit
    // discardPressed. Undo also needs something to undo: with canUndo() true and saving true it
    // gets the empty function too.
    m_discard->setOnPressed(ui.saving ? std::function<void()>() : [this] { Q_EMIT discardPressed(); });
    m_undo->setOnPressed(ui.canUndo() && !ui.saving ? [this] { Q_EMIT undoPressed(); } : std::function<void()>());
    m_mode->setSelected(ui.inventory ? QStringLiteral("count") : QStringLiteral("edit"));
    m_modeHint->setVisible(ui.inventory);
    m_onlyChanged->setSelected(ui.onlyChanged);
    const QString current = ui.categoryId.value_or(QString());
    // The list is rebuilt on each call; blocking keeps clear(), addItem() and setCurrentIndex()
    // from announcing index changes along the way.
    m_category->blockSignals(true);
    m_category->clear();
    m_category->addItem(ui::catalogueOf(this).quickListAllCategories(), QString());
    int selected = 0;
    for (const auto& [id, name] : categoryNames) {
        // The empty id is reserved for the "all categories" entry.
        if (id.isEmpty())
            continue;
        m_category->addItem(name, id);
        // The entry just added is the last one: with ids a and b and b current, the count is 3
        // after adding b, so index 2 is selected. When no id matches, the selection stays at 0,
        // "all categories".
        if (id == current)
            selected = m_category->count() - 1;
    }
    m_category->setCurrentIndex(selected);
    m_category->blockSignals(false);
}

} // namespace tarlex::quick_list
