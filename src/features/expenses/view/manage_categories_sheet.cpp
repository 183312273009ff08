/*
 * Builds the sheet in which an expense category is renamed or archived, one card per row. The body
 * holds the whole state: the watched rows, the id in rename or archive mode, the error and the
 * busy flag; rebuild() retires the old list and lays out a new one from it. Button presses reach
 * the body's steps through a zero-delay timer, after the event that raised them. A step changes
 * the state, calls the flow where something is to be stored, and rebuilds. At most one mode is on,
 * since entering either clears the other.
 */
#include "features/expenses/view/manage_categories_sheet.h"

#include "features/expenses/face/expense_widgets.h"
#include "features/expenses/flow/expense_flow.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/forms/text_controller.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::expenses {

namespace {

// The rounded card behind one category. It installs its own QVBoxLayout, and rowCard() relies on
// that when it casts layout() back.
class CategoryCard final : public QWidget {
public:
    explicit CategoryCard(QWidget* parent)
        : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 10, 12, 10);
        layout->setSpacing(8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexPalette& palette = ui::themeOf(this).palette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette.border, 1));
        painter.setBrush(palette.card);
        // Half a pixel in on each side puts the 1-pixel pen on pixel centres: a 100 by 40 card
        // draws from (0.5, 0.5) to (99.5, 39.5), so the border is crisp and not clipped at the
        // edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

ui::AppButton* sheetButton(const QString& key, const QString& label, ui::AppButtonVariant variant,
    std::function<void()> onPressed, QWidget* parent, bool busy = false)
{
    ui::AppButtonOptions options;
    options.label = label;
    options.variant = variant;
    options.onPressed = std::move(onPressed);
    options.busy = busy;
    auto* made = new ui::AppButton(std::move(options), parent);
    made->setObjectName(key);
    return made;
}

} // namespace

ManageCategoriesBody::ManageCategoriesBody(std::shared_ptr<ExpenseFlow> flow, QWidget* parent)
    : QWidget(parent)
    , m_flow(std::move(flow))
{
    setObjectName(QStringLiteral("manage-categories-body"));
    m_name = new ui::TextController({}, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The layout is in place before the watch starts, because rebuild() adds the list to layout().
    // The guard pointer makes a delivery that comes after the body is gone do nothing.
    QPointer<ManageCategoriesBody> self(this);
    m_watch = m_flow->watchCategories(WatchListener<CategoryRows>([self](const CategoryRows& rows) {
        if (!self)
            return;
        self->m_rows = rows;
        self->rebuild();
    }));
    rebuild();
}

ManageCategoriesBody::~ManageCategoriesBody() = default;

void ManageCategoriesBody::startRename(const ExpenseCategoryRow& row)
{
    // Set before rebuild(): the new input takes its initial text from m_name.
    m_name->setText(row.name);
    m_editingId = row.id;
    m_archivingId.reset();
    m_error.clear();
    rebuild();
}

void ManageCategoriesBody::startArchive(const ExpenseCategoryRow& row)
{
    m_archivingId = row.id;
    m_editingId.reset();
    m_error.clear();
    rebuild();
}

void ManageCategoriesBody::reset()
{
    m_editingId.reset();
    m_archivingId.reset();
    m_error.clear();
    rebuild();
}

void ManageCategoriesBody::save(const ExpenseCategoryRow& row)
{
    const QString name = m_name->text().trimmed();
    // A second press queued behind the first finds the row out of rename mode: it writes nothing.
    if (name.isEmpty() || m_busy || m_editingId != row.id)
        return;
    // An unchanged name is not written: "  Rent " typed over "Rent" trims to the same text and
    // only leaves rename mode.
    if (name == row.name) {
        reset();
        return;
    }
    m_busy = true;
    rebuild();
    const ExpenseOutcome outcome = m_flow->renameCategory(row, name, m_rows.value_or(CategoryRows {}));
    // Cleared before either path rebuilds, so no card is left busy. On a problem the id stays set:
    // the input is built again with the typed text and the error.
    m_busy = false;
    if (outcome.ok()) {
        reset();
        return;
    }
    m_error = expenseProblemText(ui::catalogueOf(this), *outcome.problem);
    rebuild();
}

void ManageCategoriesBody::archive(const ExpenseCategoryRow& row)
{
    // After a success reset() has cleared the id, so a second confirm queued behind the first
    // returns here without a write.
    if (m_busy || m_archivingId != row.id)
        return;
    m_busy = true;
    rebuild();
    const ExpenseOutcome outcome = m_flow->archiveCategory(row.id);
    m_busy = false;
    if (outcome.ok()) {
        reset();
        return;
    }
    m_error = expenseProblemText(ui::catalogueOf(this), *outcome.problem);
    rebuild();
}

// Replaces the whole list instead of changing cards in place. What must outlast that, above all
// half-typed text, therefore lives in the body and not in the widgets.
void ManageCategoriesBody::rebuild()
{
    if (m_list) {
        ui::retireWidget(m_list);
    }
    auto* list = new QWidget(this);
    m_list = list;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    layout()->addWidget(list);
    const AppLocalizations t = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    // No value means that no rows have been delivered yet; an empty vector means they came and
    // there are none.
    if (!m_rows) {
        auto* loading = new ui::LoadingView({}, std::chrono::milliseconds(300), list);
        loading->setFixedHeight(96);
        column->addWidget(loading);
    } else if (m_rows->empty()) {
        QLabel* empty = ui::plainTextLabel(
            t.expensesManageEmpty(), theme.text().bodyMedium.withColor(theme.palette().mutedForeground), list);
        empty->setObjectName(QStringLiteral("categories-empty"));
        column->addWidget(empty);
    } else {
        for (const ExpenseCategoryRow& row : *m_rows)
            column->addWidget(rowCard(row, list));
    }
    // A child added to a parent that is already visible stays hidden until it is shown.
    list->show();
}

QWidget* ManageCategoriesBody::rowCard(const ExpenseCategoryRow& row, QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* card = new CategoryCard(parent);
    card->setObjectName(QStringLiteral("category-") + row.id);
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    QPointer<ManageCategoriesBody> self(this);
    // Each press rebuilds the card it came from: it runs once the press is over.
    const auto later = [self, row](void (ManageCategoriesBody::*step)(const ExpenseCategoryRow&)) {
        return [self, row, step] {
            QTimer::singleShot(0, self, [self, row, step] {
                if (self)
                    (self.data()->*step)(row);
            });
        };
    };
    const auto resetLater = [self] {
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->reset();
        });
    };
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    const QColor danger = ui::statusColors(theme.palette(), ui::StatusTone::danger).foreground;
    // An unset id equals no row, so with no mode on, each card falls through to the last branch.
    if (m_editingId == row.id) {
        ui::KTextFieldOptions field;
        field.label = t.expensesCategoryName();
        field.initialValue = m_name->text();
        field.maxLength = 60;
        field.autofocus = true;
        field.chain = false;
        field.errorText = m_error;
        field.textInputAction = ui::TextInputAction::done;
        field.onChanged = [self](const QString& text) {
            if (!self)
                return;
            // Keeps m_name in step with the input, so a rebuild caused by new rows loses no
            // typing. There is no rebuild here: it would replace the input being typed in.
            self->m_name->setText(text);
            self->m_error.clear();
        };
        // The submitted text is not used: save() reads m_name, which onChanged keeps current. The
        // last pair of parentheses runs the step that later() returns.
        field.onSubmitted = [later](const QString&) { later (&ManageCategoriesBody::save)(); };
        auto* input = new ui::KTextField(std::move(field), card);
        input->setObjectName(QStringLiteral("category-name"));
        column->addWidget(input);
        buttons->addWidget(sheetButton(QStringLiteral("category-save"), t.commonSave(), ui::AppButtonVariant::primary,
            later(&ManageCategoriesBody::save), card, m_busy));
        buttons->addWidget(sheetButton(
            QStringLiteral("category-cancel"), t.commonCancel(), ui::AppButtonVariant::tertiary, resetLater, card));
    } else if (m_archivingId == row.id) {
        QLabel* ask = ui::plainTextLabel(t.expensesCategoryArchiveAsk(row.name), theme.text().bodyMedium, card);
        ask->setWordWrap(true);
        column->addWidget(ask);
        if (!m_error.isEmpty()) {
            QLabel* error = ui::plainTextLabel(m_error, theme.text().bodySmall.withColor(danger), card);
            error->setObjectName(QStringLiteral("category-error"));
            error->setWordWrap(true);
            column->addWidget(error);
        }
        buttons->addWidget(sheetButton(QStringLiteral("category-confirm"), t.commonConfirm(),
            ui::AppButtonVariant::danger, later(&ManageCategoriesBody::archive), card, m_busy));
        buttons->addWidget(sheetButton(
            QStringLiteral("category-cancel"), t.commonCancel(), ui::AppButtonVariant::tertiary, resetLater, card));
    } else {
        QLabel* name = ui::plainTextLabel(row.name, theme.text().titleSmall, card);
        name->setObjectName(QStringLiteral("category-title"));
        name->setMinimumWidth(40);
        // The name's own width is ignored and it takes what the buttons leave, so a long name
        // cannot widen the card; the minimum keeps 40 pixels of it.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        alignToReadingStart(name, card);
        buttons->addWidget(name, 1);
        buttons->addWidget(sheetButton(QStringLiteral("category-rename"), t.expensesCategoryRename(),
            ui::AppButtonVariant::tertiary, later(&ManageCategoriesBody::startRename), card));
        buttons->addWidget(sheetButton(QStringLiteral("category-archive"), t.expensesCategoryArchive(),
            ui::AppButtonVariant::tertiary, later(&ManageCategoriesBody::startArchive), card));
        column->addLayout(buttons);
        return card;
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    return card;
}

ui::AdaptiveSheet* showManageCategoriesSheet(
    const QWidget* context, std::shared_ptr<ExpenseFlow> flow, std::function<void()> closed)
{
    const AppLocalizations t = ui::catalogueOf(context);
    ui::AdaptiveSheetOptions sheet;
    sheet.title = t.expensesManageCategories();
    sheet.builder
        = [flow](QWidget& parent, ui::AdaptiveSheet&) -> QWidget* { return new ManageCategoriesBody(flow, &parent); };
    // The label is looked up now and captured as text, so the action does not need the context
    // again when it is built.
    sheet.actions.push_back([label = t.commonClose()](QWidget& parent, ui::AdaptiveSheet& owner) -> QWidget* {
        return sheetButton(
            QStringLiteral("categories-close"), label, ui::AppButtonVariant::secondary, [&owner] { owner.close(); },
            &parent);
    });
    // The result the sheet closes with is ignored: the caller learns only that it closed, and an
    // empty callback is allowed.
    return ui::showAdaptiveSheet(context, std::move(sheet), [closed = std::move(closed)](std::optional<QVariant>) {
        if (closed)
            closed();
    });
}

} // namespace tarlex::expenses
