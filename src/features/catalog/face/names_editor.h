#pragma once

// The control that edits a name per language for products, categories and brands: one field
// for the language the user works in and, behind a toggle, one for each other language of
// the catalog. The owner keeps the text controllers; the editor only shows them. German
// names are not edited here (a stored one survives the save).

#include "core/i18n_field.h"
#include "l10n/gen/app_localizations.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <optional>

class QObject;

namespace tarlex::ui {

class KTextField;
class TextController;

// The name languages of the catalog, in the order their fields stand.
inline const std::array<QString, 4> kNameLanguages { QStringLiteral("ar"), QStringLiteral("ckb"), QStringLiteral("kmr"),
    QStringLiteral("en") };

using NameControllers = std::map<QString, TextController*>;

// A controller for each name language, filled with the stored name or empty, owned by `owner`.
NameControllers nameControllers(const LocalizedText& names, QObject* owner);
// The current text of each controller, untrimmed, in the order of the name languages.
LocalizedText namesOf(const NameControllers& controllers);
// The catalogue's name of a language; the code itself for a code it does not name.
QString nameLanguageLabel(const AppLocalizations& texts, const QString& code);

struct NamesEditorOptions {
    NameControllers fields {};
    // The language of the first field. None: the one the interface language names in. A form
    // that outlives a language switch keeps its own, so that what was typed stays in view.
    std::optional<QString> primaryLanguage {};
    std::optional<QString> helperText {};
    // After every keystroke in any name field.
    std::function<void()> onChanged {};
    // Return on the last name field shown: the owner's form sends, as Return does in its other
    // fields. None: Return there only ends the typing.
    std::function<void()> onSubmitted {};
    bool autofocus = false;
    // None for the standard caption ("+ In other languages").
    std::optional<QString> toggleCaption {};
};

// The text button that shows or hides the other languages ("name-more").
class NamesToggle final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NamesToggle)

public:
    NamesToggle(const QString& caption, QWidget* parent);
    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_open = false;
};

class NamesEditor final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NamesEditor)

public:
    NamesEditor(NamesEditorOptions options, QWidget* parent);

    // The language of the first field.
    const QString& primaryLanguage() const { return m_primary; }
    KTextField* field(const QString& code) const;
    KTextField* firstField() const { return field(m_primary); }
    NamesToggle* toggle() const { return m_toggle; }
    bool othersShown() const { return m_othersShown; }
    void setOthersShown(bool shown);
    // The languages of the fields behind the toggle, in order.
    QStringList otherLanguages() const;

private:
    KTextField* buildField(const QString& code, QWidget* parent);
    void edited(const QString& code, const QString& text);
    void refreshPlaceholder();

    NamesEditorOptions m_options;
    QString m_language;
    QString m_primary;
    std::map<QString, KTextField*> m_fields;
    NamesToggle* m_toggle = nullptr;
    QWidget* m_others = nullptr;
    bool m_othersShown = false;
};

} // namespace tarlex::ui
