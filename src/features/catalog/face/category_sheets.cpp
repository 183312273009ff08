/*
 * Builds the two category sheets from one searchable list of self-painted rows. A tap travels from
 * the row through the list's queued callback to the sheet, which closes with the category id as
 * its value; the completion handler turns that value into the caller's result. The picker adds a
 * block that writes a new category and then reports its id on the same path as a tap. An empty id
 * is a real choice in both sheets, while a dismissed sheet yields no value, so the two must not be
 * merged.
 */
#include "features/catalog/face/category_sheets.h"

#include "core/catalog/category_color.h"
#include "core/catalog/product_form_model.h"
#include "core/i18n_field.h"
#include "features/catalog/flow/catalog_writes.h"
#include "features/catalog/state/catalog_groups_state.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/category_colors.h"
#include "ui/controls/notices.h"
#include "ui/controls/sheet_submit.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/kept_place.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::catalog {

namespace {

// The painting code below works with these slot widths; the dot is centred in its slot, and the
// check slot is reserved in each row.
constexpr int kRowMinHeight = 48;
constexpr int kDotSlot = 20;
constexpr int kCheckSlot = 28;
constexpr int kSheetDotSize = 12;

// Flips a rectangle laid out for left to right when the widget runs right to left. In a row 240
// wide, a box at x 8 with width 20 lands at x 212, because 240 - 8 - 20 = 212.
QRect mirrored(const QWidget& widget, const QRect& r)
{
    return QStyle::visualRect(widget.layoutDirection(), widget.rect(), r);
}

} // namespace

CategoryOptionRow::CategoryOptionRow(
    QString label, bool selected, std::optional<QString> colorCode, std::optional<int64_t> count, QWidget* parent)
    : QAbstractButton(parent)
    , m_color(std::move(colorCode))
    , m_count(count)
{
    // The name is the button's text, which a language switch reaches ("No category").
    setText(label);
    // Checkable must come before setChecked, which Qt ignores on a button that is not checkable.
    // The empty nextCheckState override keeps a click from toggling the mark, so the row shows the
    // selection it was built with.
    setCheckable(true);
    setChecked(selected);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setMinimumHeight(kRowMinHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The vertical size policy is Fixed, so this height is the one the layout uses; the width is only
// a starting point, as the row expands sideways.
QSize CategoryOptionRow::sizeHint() const
{
    return { 240, kRowMinHeight };
}

// Lays the row out from both ends in left-to-right coordinates: `start` moves past the dot, `end`
// moves back over the check mark and the count, and the label gets what is left. Each box goes
// through mirrored() just before it is drawn, so the arithmetic never has to consider direction.
void CategoryOptionRow::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& palette = theme.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::withAlpha(palette.muted, 0.6));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    int start = 8;
    if (m_color) {
        // With the values above the dot starts at x 8 + (20 - 12) / 2 = 12.
        const QRect dot(
            start + (kDotSlot - kSheetDotSize) / 2, (height() - kSheetDotSize) / 2, kSheetDotSize, kSheetDotSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::parseHexColor(m_color));
        painter.drawEllipse(mirrored(*this, dot));
    }
    // The dot's slot is skipped even when there is no colour, so labels line up across rows; the
    // label starts at 8 + 20 + 8 = 36.
    start += kDotSlot + 8;
    // The check mark's slot is taken off whether or not the row is checked, which keeps the counts
    // in one column. A row 240 wide gives 240 - 8 - 28 = 204.
    int end = width() - 8 - kCheckSlot;
    if (isChecked()) {
        painter.setFont(ui::iconFont(20));
        painter.setPen(palette.primary);
        painter.drawText(mirrored(*this, QRect(end, 0, kCheckSlot, height())), Qt::AlignCenter,
            ui::iconText(ui::icons::check.codePoint));
    }
    if (m_count) {
        const QFont countFont = theme.text().bodySmall.font();
        const QString count = QString::number(*m_count);
        const int countWidth = QFontMetrics(countFont).horizontalAdvance(count) + 4;
        // The count takes its width and a gap of 8 from the label. With `end` at 204 and a count
        // 14 wide, `end` becomes 182 and the count is drawn from 190 to 204.
        end -= countWidth + 8;
        painter.setFont(countFont);
        painter.setPen(palette.mutedForeground);
        painter.drawText(mirrored(*this, QRect(end + 8, 0, countWidth, height())), Qt::AlignCenter, count);
    }
    QFont font = theme.text().bodyMedium.font();
    // The weight is set before the text is measured: bold letters are wider, and eliding with the
    // normal font could let the label run out of its box.
    if (isChecked())
        font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(palette.foreground);
    // In a very narrow row `end` can fall below `start`; the limit at 0 keeps the width from going
    // negative.
    const QRect labelBox = mirrored(*this, QRect(start, 0, std::max(0, end - start), height()));
    const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, labelBox.width());
    // AlignLeading without AlignAbsolute lets Qt move the text to the right edge in a
    // right-to-left row, matching the mirrored box.
    painter.drawText(labelBox, int(Qt::AlignVCenter | Qt::AlignLeading), shown);
}

CategoryChoiceList::CategoryChoiceList(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("category-choices"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The field exists only when the list is long enough at construction, so searchField() can
    // return null; setSearch() works without it.
    if (categorySearchShown(m_options.categories.size())) {
        const AppLocalizations t = ui::catalogueOf(parent ? static_cast<const QObject*>(parent) : this);
        ui::SearchFieldOptions search;
        search.hint = t.catalogCategorySheetSearch();
        search.onChanged = [this](const QString& text) { setSearch(text); };
        search.onCleared = [this] { setSearch({}); };
        m_field = new ui::SearchField(std::move(search), this);
        m_field->setObjectName(QStringLiteral("category-search"));
        column->addWidget(m_field);
    }
    rebuildRows();
}

// Text equal to the current search returns early, so repeated reports of the same text do not
// rebuild the rows.
void CategoryChoiceList::setSearch(const QString& text)
{
    if (text == m_search)
        return;
    m_search = text;
    rebuildRows();
}

// Replaces the whole host widget with its rows instead of editing rows in place. The search field
// sits outside that host, so it keeps its focus and text while the user types.
void CategoryChoiceList::rebuildRows()
{
    if (m_rows) {
        ui::retireWidget(m_rows);
    }
    m_rows = new QWidget(this);
    auto* column = new QVBoxLayout(m_rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString locale = ui::catalogueOf(this).localeName();
    // Each tap ends the sheet, which deletes the row: the choice is reported after the tap.
    const auto tap = [this](const QString& id) {
        // The queued call runs from the event loop after the click handler has returned. The id is
        // captured by value because the row that supplied it may be gone by then, and the guard
        // covers the list itself.
        QPointer<CategoryChoiceList> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, id] {
                if (self && self->m_options.onTap)
                    self->m_options.onTap(id);
            },
            Qt::QueuedConnection);
    };
    // The row for no particular category is not a search result, so it appears only while the
    // search is blank; a search of spaces alone counts as blank.
    if (m_search.trimmed().isEmpty()) {
        // An empty selected id marks this row, and its tap reports an empty id. Without a colour
        // or a count, it paints neither.
        auto* first = new CategoryOptionRow(
            m_options.firstLabel, m_options.selectedId.isEmpty(), std::nullopt, std::nullopt, m_rows);
        first->setObjectName(m_options.firstKey);
        connect(first, &QAbstractButton::clicked, this, [tap] { tap(QString()); });
        column->addWidget(first);
    }
    for (const CategoryRow& category : matchingCategories(m_options.categories, m_search)) {
        // A category missing from the counts is passed as 0 and so shows "0", unlike the first
        // row, which has no count at all.
        auto* row = new CategoryOptionRow(pickI18n(category.nameI18n, locale), category.id == m_options.selectedId,
            category.colorCode, m_options.counts.value(category.id, 0), m_rows);
        row->setObjectName(QStringLiteral("category-") + category.id);
        connect(row, &QAbstractButton::clicked, this, [tap, id = category.id] { tap(id); });
        column->addWidget(row);
    }
    layout()->addWidget(m_rows);
}

// m_creating is worked out from m_options, as the parameter has been moved from by then; m_options
// therefore has to stay declared before it. Starting in creation needs the permission as well:
// startCreating without mayCreate opens the plain list.
CategoryPickerBody::CategoryPickerBody(state::ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_options(std::move(options))
    , m_creating(m_options.mayCreate && m_options.startCreating)
    , m_color(kDefaultCategoryColor)
    , m_submit(new ui::SheetSubmit(this))
{
    setObjectName(QStringLiteral("category-picker"));
    const AppLocalizations t = ui::catalogueOf(parent ? static_cast<const QObject*>(parent) : this);
    // The name texts live in these controllers and not in the create block, so they exist from the
    // start, even before the block is built.
    m_names = ui::nameControllers({}, this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    const bool createOnly = m_creating;
    // Opened directly for creation, the body has neither list nor "new" button, and list() returns
    // null.
    if (!createOnly) {
        m_list = new CategoryChoiceList({ m_options.categories, m_options.counts, m_options.selectedId,
                                            t.catalogFormNoCategory(), QStringLiteral("category-none"),
                                            [this](const QString& id) {
                                                if (m_options.onPick)
                                                    m_options.onPick(CategoryPick { id });
                                            } },
            this);
        m_column->addWidget(m_list);
        if (m_options.mayCreate) {
            auto* add = new QToolButton(this);
            add->setObjectName(QStringLiteral("category-new"));
            add->setAutoRaise(true);
            add->setCursor(Qt::PointingHandCursor);
            add->setText(t.catalogCategoryPickerNew());
            add->setMinimumHeight(44);
            add->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; padding: 6px 8px; }")
                                   .arg(ui::themeOf(parent ? parent : this).palette().primary.name()));
            connect(add, &QToolButton::clicked, this, [this] { startCreating(); });
            m_column->addWidget(add, 0, Qt::AlignLeading);
            m_newButton = add;
        }
    }
    if (m_creating)
        buildCreateBlock(true);
    // The create button and the names editor's submit both go through m_submit, so create() has a
    // single entry from the interface.
    m_submit->setSubmitAction([this] { create(); });
}

// Returns early once creation has begun, so there is only ever one create block. The list stays
// visible above the block, and a tap on it still picks an existing category.
void CategoryPickerBody::startCreating()
{
    if (m_creating || !m_options.mayCreate)
        return;
    m_creating = true;
    if (m_newButton)
        m_newButton->hide();
    buildCreateBlock(false);
}

void CategoryPickerBody::buildCreateBlock(bool createOnly)
{
    const AppLocalizations t = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    m_createBlock = new QWidget(this);
    m_createBlock->setObjectName(QStringLiteral("category-create-block"));
    auto* column = new QVBoxLayout(m_createBlock);
    // The gap of 12 separates the block from the list above it; alone in the sheet, the block
    // needs none.
    column->setContentsMargins(0, createOnly ? 0 : 12, 0, 0);
    column->setSpacing(10);
    column->addWidget(new ui::NamesEditor({ .fields = m_names,
                                              .onChanged = [this] { setNameMissing(false); },
                                              .onSubmitted = [this] { m_submit->submit(); },
                                              .autofocus = true },
        m_createBlock));
    m_missing = ui::plainTextLabel(
        t.catalogFormNameRequired(), theme.text().bodySmall.withColor(theme.palette().danger), m_createBlock);
    m_missing->setObjectName(QStringLiteral("category-name-missing"));
    m_missing->setWordWrap(true);
    // Hidden until create() finds no name; typing in the editor hides it again through onChanged.
    m_missing->setVisible(false);
    column->addWidget(m_missing);
    column->addWidget(ui::plainTextLabel(t.catalogCategoryColor(), theme.text().labelLarge, m_createBlock));
    // The picker gets a host of its own so that a rebuilt one lands in the same place, between the
    // colour heading and the button. The host must exist before buildColorPicker() runs.
    m_colorHost = new QWidget(m_createBlock);
    auto* host = new QVBoxLayout(m_colorHost);
    host->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_colorHost);
    buildColorPicker();
    ui::AppButton* button
        = m_submit->button(*m_createBlock, ui::icons::plus.codePoint, t.catalogCategoryCreateAndPick());
    button->setObjectName(QStringLiteral("category-create"));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(button);
    m_column->addWidget(m_createBlock);
}

void CategoryPickerBody::buildColorPicker()
{
    // The current picker is passed in and the returned one is stored, so each rebuild starts from
    // the picker now on screen.
    m_picker = ui::placeColorPicker(m_colorHost, m_picker, m_color, [this](const QString& code) { pickColor(code); });
}

void CategoryPickerBody::pickColor(const QString& code)
{
    // Before the create block exists, only the colour is stored; the block then opens with it.
    m_color = code;
    if (m_colorHost)
        buildColorPicker();
}

void CategoryPickerBody::setNameMissing(bool missing)
{
    // The flag is set before the check for the label, so nameMissing() answers even while there is
    // no create block.
    m_nameMissing = missing;
    if (!m_missing)
        return;
    // Once said, the line keeps its place: the name typed takes the word away, and the colours
    // and "Create" below stay under the pointer.
    if (missing)
        ui::keepPlaceWhileHidden(*m_missing);
    m_missing->setVisible(missing);
}

// Checks the name, writes the category and reports its id as the pick. Without a name nothing is
// written; if the write throws, onPick is not called.
void CategoryPickerBody::create()
{
    const LocalizedText names = mergeNames({}, ui::namesOf(m_names));
    if (!hasAnyName(names)) {
        setNameMissing(true);
        return;
    }
    CategoryDraft draft;
    draft.nameI18n = names;
    draft.colorCode = m_color;
    // The order is worked out from the categories handed to the sheet when it opened, not from a
    // fresh read.
    draft.sortOrder = nextCategorySortOrder(m_options.categories);
    QString id;
    try {
        id = CatalogWrites(catalogPorts(m_container)).createCategory(draft);
    } catch (const std::exception& error) {
        // The sheet stays open with the name and colour, so that the user can try again.
        qWarning("category create: %s", error.what());
        ui::showNotice(this, ui::catalogueOf(this).commonErrorGeneric(), ui::NoticeKind::error);
        return;
    }
    // Called outside the try block, so an exception from the callback is not reported as a failed
    // write.
    if (m_options.onPick)
        m_options.onPick(CategoryPick { id });
}

// Opens the picker and calls `done` with the result. The body never closes the sheet itself: its
// onPick does, passing the id along as the sheet's value.
void showCategoryPickerSheet(QWidget* context, bool mayCreate, std::vector<CategoryRow> categories,
    CategoryCounts counts, QString selectedId, bool startCreating,
    std::function<void(std::optional<CategoryPick>)> done)
{
    const AppLocalizations t = ui::catalogueOf(context);
    ui::AdaptiveSheetOptions options;
    options.title = t.catalogChipCategory();
    options.builder = ui::withProviders(context,
        [mayCreate, categories = std::move(categories), counts = std::move(counts), selectedId, startCreating](
            state::ProviderContainer& container, QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
            // The guard matters because a pick can arrive through a queued call, when the sheet
            // may already be gone.
            QPointer<ui::AdaptiveSheet> shown(&sheet);
            return new CategoryPickerBody(container,
                { categories, counts, selectedId, mayCreate, startCreating,
                    [shown](const CategoryPick& pick) {
                        if (shown)
                            shown->close(QVariant(pick.id));
                    } },
                &parent);
        });
    ui::showAdaptiveSheet(context, std::move(options), [done = std::move(done)](std::optional<QVariant> value) {
        // The test is for a value, not for a non-empty id: choosing "no category" gives a
        // CategoryPick with an empty id, while dismissal gives nullopt.
        if (done)
            done(value ? std::optional(CategoryPick { value->toString() }) : std::nullopt);
    });
}

void showCategoryFilterSheet(QWidget* context, std::vector<CategoryRow> categories, CategoryCounts counts,
    QString selectedId, std::function<void(std::optional<CategoryChoice>)> done)
{
    const AppLocalizations t = ui::catalogueOf(context);
    ui::AdaptiveSheetOptions options;
    options.title = t.catalogChipCategory();
    // This builder needs no provider container, since the filter only reads the categories and
    // counts it has captured.
    options.builder
        = [categories = std::move(categories), counts = std::move(counts), selectedId,
              first = t.catalogFilterAllCategories()](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        QPointer<ui::AdaptiveSheet> shown(&sheet);
        auto* list = new CategoryChoiceList({ categories, counts, selectedId, first, QStringLiteral("category-all"),
                                                [shown](const QString& id) {
                                                    if (shown)
                                                        shown->close(QVariant(id));
                                                } },
            &parent);
        // Replaces the object name the list's constructor sets, so this sheet's list can be told
        // apart from the picker's.
        list->setObjectName(QStringLiteral("category-filter"));
        return list;
    };
    ui::showAdaptiveSheet(context, std::move(options), [done = std::move(done)](std::optional<QVariant> value) {
        if (done)
            done(value ? std::optional(CategoryChoice { value->toString() }) : std::nullopt);
    });
}

} // namespace tarlex::catalog
