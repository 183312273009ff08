#pragma once

// The name fields of the category and brand form and of the category picker's create
// block: one field for the language the user works in and, behind a toggle, one for each
// other name language. The owner keeps the controllers (one per language); the control only
// shows them. Element keys: "name-" + language code, the toggle "name-more".

#include "core/i18n_field.h"
#include "l10n/gen/app_localizations.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QAbstractButton;

namespace tarlex::ui {
class KTextField;
class TextController;
} // namespace tarlex::ui

namespace tarlex::catalog {

// The languages names are edited in, in this order ("de" is kept but not edited).
const std::vector<QString>& nameLanguages();

using NameControllers = std::map<QString, ui::TextController*>;

// One controller per name language, children of `owner`, filled with the stored names.
NameControllers nameControllers(const LocalizedText& names, QObject& owner);
// The controllers' texts as typed, in the order of the name languages.
LocalizedText namesOf(const NameControllers& controllers);
QString nameLanguageLabel(const AppLocalizations& t, const QString& code);

struct CatalogNamesOptions {
    NameControllers fields {};
    std::function<void()> onChanged {};
    bool autofocus = false;
    // The toggle's caption; catalogFormMoreLanguages when empty.
    QString moreCaption {};
};

class CatalogNamesFields final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogNamesFields)

public:
    explicit CatalogNamesFields(CatalogNamesOptions options, QWidget* parent = nullptr);

    // The first field's check that some language has a name; shows or clears its error.
    bool validate();
    bool othersShown() const { return m_othersShown; }
    void setOthersShown(bool shown);
    ui::KTextField* field(const QString& code) const;
    const QString& primaryLanguage() const { return m_primary; }

private:
    void edited();
    void refreshPlaceholder();

    CatalogNamesOptions m_options;
    QString m_primary;
    QString m_interface;
    bool m_othersShown = false;
    std::map<QString, ui::KTextField*> m_fields;
    QWidget* m_others = nullptr;
    QAbstractButton* m_toggle = nullptr;
};

} // namespace tarlex::catalog
