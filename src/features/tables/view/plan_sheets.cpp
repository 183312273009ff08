#include "features/tables/view/plan_sheets.h"

#include "features/tables/state/table_labels.h"
#include "features/tables/view/arrange_bar.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/text_field.h"
#include "ui/forms/field_validation.h"
#include "ui/forms/unsaved_input.h"
#include "ui/styled_label.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tarlex::tables_screens {

// --- the number stepper ---

NumberStepper::NumberStepper(
    int64_t value, int64_t min, int64_t max, std::function<void(int64_t)> onChanged, QWidget* parent)
    : QWidget(parent)
    , m_value(value)
    , m_min(min)
    , m_max(max)
    , m_onChanged(std::move(onChanged))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_minus = new PlanTool(
        table_icons::minus, QStringLiteral("\u2212"), [this] { setValue(m_value - 1); }, false, this);
    m_minus->setObjectName(QStringLiteral("stepper-minus"));
    m_label = ui::plainTextLabel(QString(), ui::themeOf(this).text().titleMedium.withWeight(700), this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setFixedWidth(48);
    m_label->setLayoutDirection(Qt::LeftToRight);
    m_label->setObjectName(QStringLiteral("stepper-value"));
    m_plus = new PlanTool(
        table_icons::plus, QStringLiteral("+"), [this] { setValue(m_value + 1); }, false, this);
    m_plus->setObjectName(QStringLiteral("stepper-plus"));
    row->addWidget(m_minus);
    row->addWidget(m_label);
    row->addWidget(m_plus);
    row->addStretch(1);
    refresh();
}

QWidget* NumberStepper::minusButton() const
{
    return m_minus;
}

QWidget* NumberStepper::plusButton() const
{
    return m_plus;
}

void NumberStepper::setValue(int64_t value)
{
    if (value < m_min || value > m_max || value == m_value)
        return;
    m_value = value;
    refresh();
    if (m_onChanged)
        m_onChanged(value);
}

void NumberStepper::refresh()
{
    m_label->setText(QString::number(m_value));
    m_minus->setEnabled(m_value > m_min);
    m_plus->setEnabled(m_value < m_max);
}

// --- the area name sheet ---

AreaNameBody::AreaNameBody(const std::optional<QString>& initial, std::function<void(QString)> onSave, QWidget* parent)
    : QWidget(parent)
    , m_onSave(std::move(onSave))
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (!initial) {
        QLabel* hint = ui::plainTextLabel(
            l.tablesPlanEmptyHint(), theme.text().bodyMedium.withColor(theme.palette().mutedForeground), this);
        hint->setWordWrap(true);
        column->addWidget(hint);
    }
    m_field = new ui::KTextField(
        { .label = l.tablesAreaName(),
            .initialValue = initial.value_or(QString()),
            .hint = l.tablesAreaPlaceholder(),
            .validator = [message = l.tablesAreaNameRequired()](const QString& text) -> std::optional<QString> {
                if (text.trimmed().size() < 2)
                    return message;
                return std::nullopt;
            },
            .onSubmitted = [this](const QString&) { save(); },
            .textInputAction = ui::TextInputAction::done,
            .autofocus = true,
            .maxLength = 60 },
        this);
    m_field->setObjectName(QStringLiteral("area-name"));
    column->addWidget(m_field);
    auto* button
        = new ui::AppButton({ .label = l.commonSave(), .onPressed = [this] { save(); }, .expand = true }, this);
    button->setObjectName(QStringLiteral("area-save"));
    column->addWidget(button);
    ui::declareUnsavedInput(
        *this, ui::unsaved_input::area, [this, opened = m_field->text()] { return m_field->text() != opened; });
}

bool AreaNameBody::save()
{
    if (!ui::validateForm(*this))
        return false;
    if (m_onSave)
        m_onSave(m_field->text().trimmed());
    return true;
}

ui::AdaptiveSheet* showAreaNameSheet(
    QWidget* context, const std::optional<QString>& initial, std::function<void(std::optional<QString>)> done)
{
    const AppLocalizations l = ui::catalogueOf(context);
    ui::AdaptiveSheetOptions options;
    options.title = initial ? l.tablesRenameArea() : l.tablesNewArea();
    options.maxWidth = 440;
    options.builder = [initial](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        QPointer<ui::AdaptiveSheet> alive(&sheet);
        return new AreaNameBody(
            initial,
            [alive](QString name) {
                if (alive)
                    alive->close(QVariant(name));
            },
            &parent);
    };
    ui::AdaptiveSheet* sheet = ui::showAdaptiveSheet(context, std::move(options), [done](std::optional<QVariant> v) {
        if (done)
            done(v ? std::optional<QString>(v->toString()) : std::nullopt);
    });
    if (!sheet && done)
        done(std::nullopt);
    return sheet;
}

// --- the table edit sheet ---

TableEditBody::TableEditBody(const std::optional<RestaurantTableRow>& table,
    const std::optional<QString>& suggestedName, std::function<void(TableEdit)> onSave, QWidget* parent)
    : QWidget(parent)
    , m_shape(table ? table->shapeKey : QStringLiteral("rect"))
    , m_onSave(std::move(onSave))
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_field = new ui::KTextField(
        { .label = l.tablesTableLabel(),
            .initialValue = table ? table->name : suggestedName.value_or(QString()),
            .validator = [message = l.tablesNameRequired()](const QString& text) -> std::optional<QString> {
                if (text.trimmed().isEmpty())
                    return message;
                return std::nullopt;
            },
            // Return saves the table, as it does in every other sheet's field.
            .onSubmitted = [this](const QString&) { save(); },
            .textInputAction = ui::TextInputAction::done,
            .autofocus = true,
            .maxLength = 20 },
        this);
    m_field->setObjectName(QStringLiteral("table-name"));
    column->addWidget(m_field);
    const ui::TarlexTextStyle captionStyle = theme.text().labelLarge.withWeight(600);
    column->addWidget(ui::plainTextLabel(l.tablesSeats(), captionStyle, this));
    m_seats = new NumberStepper(table ? table->seats : 4, 1, 99, nullptr, this);
    m_seats->setObjectName(QStringLiteral("table-seats"));
    column->addWidget(m_seats);
    column->addWidget(ui::plainTextLabel(l.tablesShape(), captionStyle, this));
    m_shapes = new QWidget(this);
    auto* shapes = new QHBoxLayout(m_shapes);
    shapes->setContentsMargins(0, 0, 0, 0);
    shapes->setSpacing(8);
    for (const QString& key : { QStringLiteral("rect"), QStringLiteral("circle") }) {
        auto* pill = new ui::KChoicePill({ .selected = m_shape == key,
                                             .onTap = [this, key] { chooseShape(key); },
                                             .label = shapeLabel(l, key),
                                             .leadingIcon = shapeIcon(key),
                                             .exclusive = true },
            m_shapes);
        pill->setObjectName(QStringLiteral("table-shape-") + key);
        shapes->addWidget(pill);
    }
    shapes->addStretch(1);
    column->addWidget(m_shapes);
    auto* button
        = new ui::AppButton({ .label = l.commonSave(), .onPressed = [this] { save(); }, .expand = true }, this);
    button->setObjectName(QStringLiteral("table-save"));
    column->addWidget(button);
    ui::declareUnsavedInput(
        *this, ui::unsaved_input::table, [this, name = m_field->text(), seats = m_seats->value(), shape = m_shape] {
            return m_field->text() != name || m_seats->value() != seats || m_shape != shape;
        });
}

void TableEditBody::chooseShape(const QString& shapeKey)
{
    m_shape = shapeKey;
    refreshShapes();
}

void TableEditBody::refreshShapes()
{
    for (auto* pill : m_shapes->findChildren<ui::KChoicePill*>())
        pill->setSelected(pill->objectName() == QStringLiteral("table-shape-") + m_shape);
}

bool TableEditBody::save()
{
    if (!ui::validateForm(*this))
        return false;
    if (m_onSave)
        m_onSave(TableEdit { m_field->text().trimmed(), m_seats->value(), m_shape });
    return true;
}

ui::AdaptiveSheet* showTableEditSheet(QWidget* context, const std::optional<RestaurantTableRow>& table,
    const std::optional<QString>& suggestedName, std::function<void(std::optional<TableEdit>)> done)
{
    const AppLocalizations l = ui::catalogueOf(context);
    ui::AdaptiveSheetOptions options;
    options.title = table ? l.tablesEditTable() : l.tablesNewTable();
    options.maxWidth = 440;
    auto result = std::make_shared<std::optional<TableEdit>>();
    options.builder = [table, suggestedName, result](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        QPointer<ui::AdaptiveSheet> alive(&sheet);
        return new TableEditBody(
            table, suggestedName,
            [alive, result](TableEdit edit) {
                *result = std::move(edit);
                if (alive)
                    alive->close(QVariant(true));
            },
            &parent);
    };
    ui::AdaptiveSheet* sheet
        = ui::showAdaptiveSheet(context, std::move(options), [done, result](std::optional<QVariant> v) {
              if (done)
                  done(v ? *result : std::nullopt);
          });
    if (!sheet && done)
        done(std::nullopt);
    return sheet;
}

} // namespace tarlex::tables_screens
