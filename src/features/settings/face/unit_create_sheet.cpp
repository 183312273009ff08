#include "features/settings/face/unit_create_sheet.h"

#include "app_state/session/store_context.h"
#include "core/catalog/units.h"
#include "core/state/provider_container.h"
#include "features/settings/flow/units/unit_save_flow.h"
#include "l10n/app_locale.h"
#include "l10n/labels.h"
#include "l10n/locale_rules.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/notices.h"
#include "ui/controls/setting_switch_row.h"
#include "ui/controls/sheet_submit.h"
#include "ui/controls/text_field.h"
#include "ui/forms/unsaved_input.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::store_settings {

namespace {

QString unitMessage(const AppLocalizations& l, const QString& code)
{
    if (code == u"unitNameRequired")
        return l.unitSettingsErrRequired();
    if (code == u"unitNameTooLong")
        return l.unitSettingsErrTooLong();
    if (code == u"unitNameTaken")
        return l.unitSettingsErrTaken();
    if (code == u"unitLimit")
        return l.unitSettingsErrLimit();
    if (code == u"unitLastActive")
        return l.unitSettingsErrLastActive();
    if (code == u"forbidden")
        return l.unitSettingsErrForbidden();
    return l.commonErrorGeneric();
}

void addUnitNames(const AppLocalizations& l, std::vector<QString>& names)
{
    for (const QString& key : builtinUnitKeys()) {
        names.push_back(unitLabel(l, key));
        names.push_back(unitShortLabel(l, key));
    }
}

void showUnitSheet(
    const QWidget* context, std::optional<StoreUnitRow> row, std::function<void(std::optional<StoreUnitRow>)> done)
{
    if (!context || !context->isVisible()) {
        if (done)
            done(std::nullopt);
        return;
    }
    const AppLocalizations l = ui::catalogueOf(context);
    auto submit = std::make_shared<QPointer<ui::SheetSubmit>>();
    auto saved = std::make_shared<std::optional<StoreUnitRow>>();
    ui::AdaptiveSheetOptions options;
    options.title = row ? l.unitSettingsRenameTitle() : l.unitSettingsNew();
    options.maxWidth = 480;
    options.builder = ui::withProviders(context,
        [row, submit, saved](
            state::ProviderContainer& container, QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
            auto* controller = new ui::SheetSubmit(&parent);
            *submit = controller;
            QPointer<ui::AdaptiveSheet> owner(&sheet);
            auto* form = new UnitForm(
                container, *controller, row,
                [owner, saved](const StoreUnitRow& stored) {
                    *saved = stored;
                    if (owner) {
                        ui::showNotice(owner, ui::catalogueOf(owner).commonSaved(), ui::NoticeKind::success);
                        owner->close(QVariant(true));
                    }
                },
                &parent);
            return form;
        });
    options.actions.push_back([submit, label = l.commonSave()](QWidget& parent, ui::AdaptiveSheet&) -> QWidget* {
        ui::SheetSubmit* controller = submit->data();
        if (!controller)
            return new QWidget(&parent);
        ui::AppButton* button = controller->button(parent, ui::icons::check.codePoint, label);
        button->setObjectName(QStringLiteral("unit-save"));
        return button;
    });
    ui::showAdaptiveSheet(context, std::move(options), [saved, done = std::move(done)](std::optional<QVariant>) {
        if (done)
            done(*saved);
    });
}

} // namespace

UnitForm::UnitForm(state::ProviderContainer& container, ui::SheetSubmit& submit, std::optional<StoreUnitRow> row,
    std::function<void(const StoreUnitRow&)> onSaved, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_row(std::move(row))
    , m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("unit-form"));
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* intro = ui::plainTextLabel(
        l.unitSettingsSubtitle(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
    intro->setWordWrap(true);
    column->addWidget(intro);

    m_counter = ui::plainTextLabel(QString(), theme.text().labelSmall, this);
    m_counter->setLayoutDirection(Qt::LeftToRight);
    m_name = new ui::KTextField({ .label = l.commonName(),
                                    .initialValue = m_row && m_row->name ? *m_row->name : QString(),
                                    .hint = l.unitSettingsNameHint(),
                                    .onChanged = [this](const QString&) { edited(); },
                                    .onSubmitted = [&submit](const QString&) { submit.submit(); },
                                    .suffix = m_counter },
        this);
    m_name->setObjectName(QStringLiteral("unit-name"));
    column->addWidget(m_name);
    ui::declareUnsavedInput(
        *this, ui::unsaved_input::unit, [this, name = m_name->text().trimmed(), decimal = m_decimal] {
            return m_name->text().trimmed() != name || m_decimal != decimal;
        });

    if (!m_row) {
        auto holder = std::make_shared<QPointer<ui::SettingSwitchRow>>();
        auto* decimal = new ui::SettingSwitchRow(
            l.unitSettingsDecimal(), l.unitSettingsDecimalHint(), m_decimal,
            [this, holder](bool value) {
                m_decimal = value;
                if (*holder)
                    (*holder)->setValue(value);
            },
            this);
        *holder = decimal;
        decimal->setObjectName(QStringLiteral("unit-decimal"));
        column->addWidget(decimal);
    } else {
        auto* fixed = new QWidget(this);
        fixed->setObjectName(QStringLiteral("unit-decimal-fixed"));
        auto* fixedColumn = new QVBoxLayout(fixed);
        fixedColumn->setContentsMargins(12, 10, 12, 10);
        fixedColumn->addWidget(
            ui::plainTextLabel(m_row->allowsDecimal ? l.unitSettingsDecimalYes() : l.unitSettingsDecimalNo(),
                theme.text().bodyMedium, fixed));
        QLabel* note = ui::plainTextLabel(
            l.unitSettingsDecimalFixed(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), fixed);
        note->setWordWrap(true);
        fixedColumn->addWidget(note);
        column->addWidget(fixed);
    }

    m_alert = ui::plainTextLabel(QString(), theme.text().bodySmall.withColor(theme.palette().danger), this);
    m_alert->setObjectName(QStringLiteral("unit-form-error"));
    m_alert->setWordWrap(true);
    column->addWidget(m_alert);
    submit.setSubmitAction([this] { save(); });
    refresh();
}

void UnitForm::edited()
{
    m_fieldError.clear();
    m_formError.clear();
    refresh();
}

void UnitForm::refresh()
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const qsizetype length = unitNameLength(cleanUnitName(m_name->text()));
    m_counter->setText(QStringLiteral("%1 / %2").arg(length).arg(kMaxUnitNameLength));
    QPalette colours = m_counter->palette();
    colours.setColor(
        QPalette::WindowText, length > kMaxUnitNameLength ? theme.palette().danger : theme.palette().mutedForeground);
    m_counter->setPalette(colours);
    m_name->setErrorText(m_fieldError);
    m_alert->setText(m_formError);
    m_alert->setVisible(!m_formError.isEmpty());
}

std::vector<QString> UnitForm::builtinNames() const
{
    const AppLocalizations shown = ui::catalogueOf(this);
    std::vector<QString> names;
    addUnitNames(shown, names);
    const state::AsyncValue<std::optional<StoreRow>> store = m_container.read(app_state::currentStoreProvider);
    if (store.hasValue() && store.value()) {
        const AppLocale storeLocale = AppLocale::fromTag(store.value()->displayLocale);
        const std::optional<QString> language = appLanguageOf(storeLocale);
        if (language && *language != shown.localeName())
            addUnitNames(lookupAppLocalizations(AppLocale(*language)), names);
    }
    return names;
}

void UnitForm::save()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const QString name = cleanUnitName(m_name->text());
    const qsizetype length = unitNameLength(name);
    if (length == 0) {
        m_fieldError = l.unitSettingsErrRequired();
        refresh();
        return;
    }
    if (length > kMaxUnitNameLength) {
        m_fieldError = l.unitSettingsErrTooLong();
        refresh();
        return;
    }
    const UnitSaved saved = UnitSaveFlow(unitSavePorts(m_container)).save(m_row, m_decimal, name, builtinNames());
    if (saved.row) {
        if (m_onSaved)
            m_onSaved(*saved.row);
        return;
    }
    const QString message = unitMessage(l, saved.refusal);
    if (saved.refusal.startsWith(QStringLiteral("unitName")))
        m_fieldError = message;
    else
        m_formError = message;
    refresh();
}

void showUnitCreateSheet(const QWidget* context, std::function<void(std::optional<StoreUnitRow>)> done)
{
    showUnitSheet(context, std::nullopt, std::move(done));
}

void showUnitRenameSheet(
    const QWidget* context, const StoreUnitRow& row, std::function<void(std::optional<StoreUnitRow>)> done)
{
    showUnitSheet(context, row, std::move(done));
}

} // namespace tarlex::store_settings
