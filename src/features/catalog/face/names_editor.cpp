/*
 * Edits one name in several languages, with the interface's main language in front and the others
 * behind a toggle. The texts belong to controllers supplied by the caller; each field copies its
 * keystrokes into its controller and follows the controller's changes back. Both directions
 * refresh the first field's placeholder, which borrows a name from another language while that
 * field is empty. The first field alone carries the rule that a name is required, and a name in
 * any language meets it.
 */
#include "features/catalog/face/names_editor.h"

#include "core/catalog/product_form_model.h"
#include "core/catalog/product_limits.h"
#include "ui/catalogue.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/forms/text_controller.h"
#include "ui/kit_icons.h"
#include "ui/theme_scope.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tarlex::ui {

namespace {

constexpr int kToggleIcon = 18;

} // namespace

// Makes a controller for each supported language, empty where no name is stored. An entry under
// any other code gets no controller, so it is absent when namesOf() reads the names back.
NameControllers nameControllers(const LocalizedText& names, QObject* owner)
{
    NameControllers controllers;
    for (const QString& code : kNameLanguages) {
        const QString* stored = localizedEntry(names, code);
        controllers[code] = new TextController(stored ? *stored : QString(), owner);
    }
    return controllers;
}

// Entries come out in the order of kNameLanguages, whatever the map's order. Empty texts are
// included, so a non-empty result does not mean that a name was typed.
LocalizedText namesOf(const NameControllers& controllers)
{
    LocalizedText names;
    for (const QString& code : kNameLanguages) {
        if (const auto it = controllers.find(code); it != controllers.end() && it->second)
            names.emplace_back(code, it->second->text());
    }
    return names;
}

QString nameLanguageLabel(const AppLocalizations& texts, const QString& code)
{
    if (code == QLatin1String("ar"))
        return texts.commonLanguageAr();
    if (code == QLatin1String("en"))
        return texts.commonLanguageEn();
    if (code == QLatin1String("ckb"))
        return texts.commonLanguageCkb();
    if (code == QLatin1String("kmr"))
        return texts.commonLanguageKmr();
    if (code == QLatin1String("de"))
        return texts.commonLanguageDe();
    // A code without a case above is shown as it is, so a language added to kNameLanguages needs
    // its label here too.
    return code;
}

// ---- NamesToggle ------------------------------------------------------------------------

NamesToggle::NamesToggle(const QString& caption, QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("name-more"));
    setText(caption);
    setAccessibleName(caption);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// Changes only the arrow. A click does not call this directly: the editor does, from
// setOthersShown().
void NamesToggle::setOpen(bool open)
{
    m_open = open;
    update();
}

QSize NamesToggle::sizeHint() const
{
    const QFontMetrics metrics(themeOf(this).text().labelLarge.font());
    return { kToggleIcon + 6 + metrics.horizontalAdvance(text()) + 16, std::max(36, metrics.height() + 12) };
}

void NamesToggle::paintEvent(QPaintEvent*)
{
    const TarlexTheme& theme = themeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || hasFocus()) {
        p.setPen(Qt::NoPen);
        p.setBrush(theme.palette().muted);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int pad = 8;
    p.setPen(theme.palette().primary);
    p.setFont(iconFont(kToggleIcon));
    // Mirrored by hand: at a width of 140 the icon starts at x 8 from left to right, and at 140 -
    // 8 - 18 = 114 from right to left.
    const QRect icon(rtl ? width() - pad - kToggleIcon : pad, (height() - kToggleIcon) / 2, kToggleIcon, kToggleIcon);
    p.drawText(icon, Qt::AlignCenter, iconText(m_open ? icons::chevronUp.codePoint : icons::chevronDown.codePoint));
    p.setFont(theme.text().labelLarge.font());
    const int start = pad + kToggleIcon + 6;
    const QRect label = rtl ? QRect(0, 0, width() - start, height()) : QRect(start, 0, width() - start, height());
    // The side is already chosen by `rtl`; AlignAbsolute stops Qt from flipping it a second time.
    p.drawText(label,
        Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::TextSingleLine, text());
}

// ---- NamesEditor ------------------------------------------------------------------------

NamesEditor::NamesEditor(NamesEditorOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    const AppLocalizations texts = catalogueOf(parent);
    m_language = texts.localeName();
    // The main language is settled once, here; the field order, the validator and the placeholder
    // all depend on it.
    m_primary = m_options.primaryLanguage.value_or(primaryNameLanguage(m_language));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(buildField(m_primary, this));

    m_toggle = new NamesToggle(m_options.toggleCaption.value_or(texts.catalogFormMoreLanguages()), this);
    connect(m_toggle, &QAbstractButton::clicked, this, [this] { setOthersShown(!m_othersShown); });
    column->addWidget(m_toggle, 0, Qt::AlignLeading);

    m_others = new QWidget(this);
    auto* others = new QVBoxLayout(m_others);
    others->setContentsMargins(0, 0, 0, 0);
    others->setSpacing(8);
    // The other fields are built at once and merely hidden, so they follow their controllers
    // before the toggle is ever opened.
    for (const QString& code : otherLanguages())
        others->addWidget(buildField(code, m_others));
    m_others->setVisible(false);
    column->addWidget(m_others);
    // Comes after the first field is built, so that a name stored only in another language shows
    // as its hint from the start.
    refreshPlaceholder();
}

QStringList NamesEditor::otherLanguages() const
{
    QStringList codes;
    for (const QString& code : kNameLanguages) {
        if (code != m_primary)
            codes.push_back(code);
    }
    return codes;
}

KTextField* NamesEditor::field(const QString& code) const
{
    const auto it = m_fields.find(code);
    return it == m_fields.end() ? nullptr : it->second;
}

// The one place that changes the flag, the arrow and the fields' visibility, which keeps the three
// in step.
void NamesEditor::setOthersShown(bool shown)
{
    m_othersShown = shown;
    m_toggle->setOpen(shown);
    m_others->setVisible(shown);
}

KTextField* NamesEditor::buildField(const QString& code, QWidget* parent)
{
    const AppLocalizations texts = catalogueOf(this);
    TextController* controller = nullptr;
    // A language without a controller still gets a field, but what is typed there is not stored
    // and does not count as a name.
    if (const auto it = m_options.fields.find(code); it != m_options.fields.end())
        controller = it->second;
    const bool first = code == m_primary;
    KTextFieldOptions o;
    o.label = first ? texts.commonName() : texts.catalogFormNameIn(nameLanguageLabel(texts, code));
    o.initialValue = controller ? controller->text() : QString();
    if (first) {
        o.helperText = m_options.helperText.value_or(QString());
        o.autofocus = m_options.autofocus;
        // With the first field empty and "Brot" typed under "de", this passes; the message appears
        // only when no language has a name.
        o.validator = [this, message = texts.catalogFormNameRequired()](const QString& text) -> std::optional<QString> {
            // The field validates before its controller hears of the keystroke: its own text
            // counts as typed.
            LocalizedText names = namesOf(m_options.fields);
            names.emplace_back(m_primary, text);
            if (hasAnyName(names))
                return std::nullopt;
            return message;
        };
    }
    // One limit for every name it edits (a product's, a category's, a brand's), which an import
    // holds to as well.
    o.maxLength = kProductNameMaxLength;
    o.textInputAction = TextInputAction::next;
    if (m_options.onSubmitted)
        o.onSubmitted = [submitted = m_options.onSubmitted](const QString&) { submitted(); };
    o.onChanged = [this, code](const QString& text) { edited(code, text); };
    auto* field = new KTextField(std::move(o), parent);
    field->setObjectName(QStringLiteral("name-") + code);
    if (code == QLatin1String("en") && field->lineEdit()) {
        // English names are written left to right whatever the interface direction.
        field->lineEdit()->setLayoutDirection(Qt::LeftToRight);
        field->lineEdit()->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    }
    if (controller) {
        connect(controller, &TextController::textChanged, field, [this, field](const QString& text) {
            // Typing reaches the controller, whose signal comes back here with the text the field
            // already holds. The comparison ends that round trip and leaves the cursor alone.
            if (field->text() != text)
                field->setText(text);
            refreshPlaceholder();
        });
    }
    m_fields[code] = field;
    return field;
}

void NamesEditor::edited(const QString& code, const QString& text)
{
    // The controller is updated first because the validator, the placeholder and the caller's
    // onChanged all read the controllers.
    if (const auto it = m_options.fields.find(code); it != m_options.fields.end() && it->second)
        it->second->setText(text);
    // A name in any field, shown or not, answers the first field's complaint.
    KTextField* first = firstField();
    // Validates again only while an error is showing, so typing in another language can clear the
    // complaint but does not raise one early.
    if (first && code != m_primary && !first->errorShown().isEmpty())
        first->validate();
    refreshPlaceholder();
    if (m_options.onChanged)
        m_options.onChanged();
}

// While the first field is blank, its placeholder shows the name pickI18n() finds among the other
// languages; once it has text, the hint is emptied.
void NamesEditor::refreshPlaceholder()
{
    KTextField* first = firstField();
    if (!first || !first->lineEdit())
        return;
    QString hint;
    if (first->text().trimmed().isEmpty()) {
        LocalizedText others;
        for (const auto& [code, text] : namesOf(m_options.fields)) {
            if (code != m_primary)
                others.emplace_back(code, text);
        }
        hint = pickI18n(others, m_language);
    }
    if (first->lineEdit()->placeholderText() != hint)
        first->lineEdit()->setPlaceholderText(hint);
}

} // namespace tarlex::ui
