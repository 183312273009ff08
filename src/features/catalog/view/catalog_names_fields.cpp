/*
 * Text fields, one per name language, edit a set of text controllers that the caller provides. An
 * edit goes from the field into its controller and then through edited(), which refreshes the
 * placeholder, rechecks a shown error and tells the caller. Validation and placeholder collect the
 * names from the controllers, not from the fields. The field of the primary language stands first,
 * and the others sit in a part that can be folded out. A field takes its controller's text once,
 * when it is built.
 */
#include "features/catalog/view/catalog_names_fields.h"

#include "core/catalog/product_form_model.h"
#include "ui/catalogue.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/forms/text_controller.h"
#include "ui/kit_icons.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::catalog {

namespace {

constexpr int kNameMaxLength = 500;

} // namespace

// This order is also the order of the entries from namesOf and of the fields below the first.
const std::vector<QString>& nameLanguages()
{
    static const std::vector<QString> languages { QStringLiteral("ar"), QStringLiteral("ckb"), QStringLiteral("kmr"),
        QStringLiteral("en") };
    return languages;
}

// Each listed language gets a controller, empty when it has no name; if a language is stored
// twice, the later text wins. The controllers are created with owner as their parent.
NameControllers nameControllers(const LocalizedText& names, QObject& owner)
{
    NameControllers controllers;
    for (const QString& code : nameLanguages()) {
        QString stored;
        for (const auto& [language, text] : names) {
            if (language == code)
                stored = text;
        }
        controllers[code] = new ui::TextController(stored, &owner);
    }
    return controllers;
}

// Blank texts stay in as entries, so a result with entries does not mean that a name was given.
LocalizedText namesOf(const NameControllers& controllers)
{
    LocalizedText names;
    for (const QString& code : nameLanguages()) {
        const auto it = controllers.find(code);
        if (it != controllers.end() && it->second)
            names.emplace_back(code, it->second->text());
    }
    return names;
}

QString nameLanguageLabel(const AppLocalizations& t, const QString& code)
{
    if (code == u"ar")
        return t.commonLanguageAr();
    if (code == u"en")
        return t.commonLanguageEn();
    if (code == u"ckb")
        return t.commonLanguageCkb();
    if (code == u"kmr")
        return t.commonLanguageKmr();
    if (code == u"de")
        return t.commonLanguageDe();
    return code;
}

CatalogNamesFields::CatalogNamesFields(CatalogNamesOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("names-editor"));
    const AppLocalizations t = ui::catalogueOf(parent ? static_cast<const QObject*>(parent) : this);
    m_interface = t.localeName();
    m_primary = primaryNameLanguage(m_interface);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    const auto makeField = [this, &t](const QString& code, bool primary, QWidget* host) {
        // The options must bring a controller for the primary language and each listed one, as
        // at() does not accept a missing key.
        ui::TextController* controller = m_options.fields.at(code);
        ui::KTextFieldOptions field;
        field.label = primary ? t.commonName() : t.catalogFormNameIn(nameLanguageLabel(t, code));
        field.initialValue = controller->text();
        field.maxLength = kNameMaxLength;
        field.textInputAction = ui::TextInputAction::next;
        field.ltr = code == u"en";
        field.autofocus = primary && m_options.autofocus;
        // The controller is written first, because edited() reads the names from there.
        field.onChanged = [this, controller](const QString& text) {
            controller->setText(text);
            edited();
        };
        if (primary) {
            const QString required = t.catalogFormNameRequired();
            // Ignores the field's own text: a name in any language is enough. The message is
            // copied, since t ends with the constructor while the validator lives on.
            field.validator = [this, required](const QString&) -> std::optional<QString> {
                return hasAnyName(namesOf(m_options.fields)) ? std::nullopt : std::optional<QString>(required);
            };
        }
        auto* made = new ui::KTextField(std::move(field), host);
        made->setObjectName(QStringLiteral("name-") + code);
        m_fields[code] = made;
        return made;
    };

    column->addWidget(makeField(m_primary, true, this));

    auto* toggle = new QToolButton(this);
    toggle->setObjectName(QStringLiteral("name-more"));
    toggle->setAutoRaise(true);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toggle->setText(m_options.moreCaption.isEmpty() ? t.catalogFormMoreLanguages() : m_options.moreCaption);
    toggle->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; padding: 6px 0; }")
                              .arg(ui::themeOf(this).palette().primary.name()));
    connect(toggle, &QToolButton::clicked, this, [this] { setOthersShown(!m_othersShown); });
    m_toggle = toggle;
    column->addWidget(toggle, 0, Qt::AlignLeading);

    m_others = new QWidget(this);
    auto* others = new QVBoxLayout(m_others);
    others->setContentsMargins(0, 0, 0, 0);
    others->setSpacing(8);
    // The primary language is skipped, as it already stands on top: with ckb as primary, ar, kmr
    // and en follow here.
    for (const QString& code : nameLanguages()) {
        if (code != m_primary)
            others->addWidget(makeField(code, false, m_others));
    }
    m_others->setVisible(false);
    column->addWidget(m_others);
    // Comes after the fields are made, as it looks up the first one in m_fields.
    refreshPlaceholder();
}

// The first field's validator covers all languages, so checking that one field checks the whole
// editor.
bool CatalogNamesFields::validate()
{
    ui::KTextField* first = field(m_primary);
    return first ? first->validate() : true;
}

void CatalogNamesFields::setOthersShown(bool shown)
{
    m_othersShown = shown;
    m_others->setVisible(shown);
}

ui::KTextField* CatalogNamesFields::field(const QString& code) const
{
    const auto it = m_fields.find(code);
    return it == m_fields.end() ? nullptr : it->second;
}

void CatalogNamesFields::edited()
{
    refreshPlaceholder();
    // Clears the first field's error as soon as any language has a name again.
    if (ui::KTextField* first = field(m_primary); first && !first->errorShown().isEmpty())
        first->validate();
    // Told last, when the controller, the error and the placeholder are already up to date.
    if (m_options.onChanged)
        m_options.onChanged();
}

void CatalogNamesFields::refreshPlaceholder()
{
    ui::KTextField* first = field(m_primary);
    if (!first || !first->lineEdit())
        return;
    // An empty first field shows, greyed, the name the other languages give for the
    // interface language.
    const LocalizedText names = namesOf(m_options.fields);
    // Set as a placeholder and not as text, so the borrowed name is not stored for this language.
    first->lineEdit()->setPlaceholderText(first->text().trimmed().isEmpty() ? pickI18n(names, m_interface) : QString());
}

} // namespace tarlex::catalog
