/*
 * Edits a header and a footer for one chosen language at a time, out of maps that hold all
 * languages. m_headerText and m_footerText are the working pair of m_lang; changed() puts them
 * back into the maps after every edit, so switchTo() can load another pair without saving first.
 * Pills and fields are built apart: an edit makes only the pills again, because their dots may
 * change, while a language change makes both. Rebuilding the fields on an edit would take the
 * cursor from the field being typed into.
 */
#include "features/settings/view/store/receipt_texts_editor.h"

#include "core/js_string.h"
#include "features/settings/view/store/store_form_parts.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/text_field.h"
#include "ui/controls/wrap_layout.h"
#include "ui/focus_return.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace tarlex::store_settings {

namespace {

// Replaces the text of a language in place, so the order of the entries stays, and appends an
// entry only for a language the map does not hold yet.
void putText(LocalizedText& map, const QString& code, const QString& text)
{
    for (auto& entry : map) {
        if (entry.first == code) {
            entry.second = text;
            return;
        }
    }
    map.emplace_back(code, text);
}

// A language without an entry reads as an empty text, so callers need not tell the two apart.
QString textOf(const LocalizedText& map, const QString& code)
{
    const QString* text = localizedEntry(map, code);
    return text ? *text : QString();
}

bool writtenRightToLeft(const QString& code)
{
    return code == u"ar" || code == u"ckb" || code == u"kmr";
}

} // namespace

const std::vector<QString>& receiptTextLanguages()
{
    static const std::vector<QString> codes { QStringLiteral("ar"), QStringLiteral("ckb"), QStringLiteral("kmr"),
        QStringLiteral("en"), QStringLiteral("de") };
    return codes;
}

QString receiptLanguageName(const QString& code)
{
    if (code == u"ar")
        return QStringLiteral("العربية");
    if (code == u"ckb")
        return QStringLiteral("سۆرانی");
    if (code == u"kmr")
        return QStringLiteral("بادینی");
    if (code == u"en")
        return QStringLiteral("English");
    if (code == u"de")
        return QStringLiteral("Deutsch");
    return code;
}

ReceiptTextsEditor::ReceiptTextsEditor(
    LocalizedText header, LocalizedText footer, const QString& initialLanguage, Changed onChanged, QWidget* parent)
    : QWidget(parent)
    , m_header(std::move(header))
    , m_footer(std::move(footer))
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("receipt-texts-editor"));
    const std::vector<QString>& codes = receiptTextLanguages();
    // A language outside the five would leave no pill selected, so the editor then opens on
    // Arabic.
    m_lang = std::find(codes.begin(), codes.end(), initialLanguage) != codes.end() ? initialLanguage
                                                                                   : QStringLiteral("ar");
    m_headerText = textOf(m_header, m_lang);
    m_footerText = textOf(m_footer, m_lang);

    const AppLocalizations l = ui::catalogueOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(fieldLabel(l.settingsStoreTextLanguage(), this));
    m_pillsBox = new QVBoxLayout();
    m_pillsBox->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_pillsBox);
    column->addWidget(mutedHint(l.settingsStoreTextLanguageHint(), this));
    m_fieldsBox = new QVBoxLayout();
    m_fieldsBox->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_fieldsBox);
    rebuildPills();
    rebuildFields();
}

// Reads the maps, not the working pair, so an edit counts here only once changed() has stored it.
bool ReceiptTextsEditor::hasText(const QString& code) const
{
    return !jsTrim(textOf(m_header, code)).isEmpty() || !jsTrim(textOf(m_footer, code)).isEmpty();
}

// Picking the language already shown returns at once and leaves its fields and cursor alone.
// Otherwise the working pair must be loaded before rebuildFields(), which takes the initial values
// from it. The form is not told, since no text has changed.
void ReceiptTextsEditor::switchTo(const QString& code)
{
    if (code == m_lang)
        return;
    m_lang = code;
    m_headerText = textOf(m_header, code);
    m_footerText = textOf(m_footer, code);
    rebuildPills();
    rebuildFields();
}

void ReceiptTextsEditor::rebuildPills()
{
    // A language picked with Space makes the pills again: the keys stay on that pill, where Qt
    // would hand them on past the fields. Keys in a field being typed into stay where they are.
    std::optional<ui::KeysAcrossRebuild> keys;
    // Has to be asked before the old pills are retired; afterwards the focus would no longer be on
    // one of them.
    if (m_pills && m_pills->isAncestorOf(QApplication::focusWidget()))
        keys.emplace(*this, m_pills);
    if (m_pills) {
        ui::retireWidget(m_pills);
    }
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("receipt-languages"));
    auto* wrap = new ui::WrapLayout(box, 8, 8, Qt::AlignLeading);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const QString& code : receiptTextLanguages()) {
        const bool selected = code == m_lang;
        ui::KChoicePillOptions options { .selected = selected,
            .onTap = [this, code] { switchTo(code); },
            .label = receiptLanguageName(code),
            .exclusive = true };
        // The dot tells the owner which languages already have a text.
        if (hasText(code))
            options.trailing = QStringLiteral("●");
        auto* pill = new ui::KChoicePill(options, box);
        pill->setObjectName(QStringLiteral("receipt-language-") + code);
        pill->setProperty("hasText", hasText(code));
        // Each pill follows the script of its own language, whatever the direction of the page
        // around it.
        pill->setLayoutDirection(writtenRightToLeft(code) ? Qt::RightToLeft : Qt::LeftToRight);
        wrap->addWidget(pill);
    }
    m_pills = box;
    m_pillsBox->addWidget(box);
    if (keys)
        keys->handOn(*box);
}

void ReceiptTextsEditor::rebuildFields()
{
    if (m_fields) {
        ui::retireWidget(m_fields);
    }
    const AppLocalizations l = ui::catalogueOf(this);
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Only a left-to-right language sets a direction on its fields; for the other three they keep
    // the one inherited from the page. English text thus reads from the left even in an Arabic
    // interface.
    const bool ltr = !writtenRightToLeft(m_lang);
    auto* header = new ui::KTextField({ .label = l.settingsStoreHeader(),
                                          .initialValue = m_headerText,
                                          .helperText = l.settingsStoreHeaderHint(),
                                          .onChanged =
                                              [this](const QString& text) {
                                                  m_headerText = text;
                                                  changed();
                                              },
                                          .optional = true,
                                          .maxLines = 1,
                                          .maxLength = kMaxLength },
        box);
    header->setObjectName(QStringLiteral("header-") + m_lang);
    auto* footer = new ui::KTextField({ .label = l.settingsStoreFooter(),
                                          .initialValue = m_footerText,
                                          .helperText = l.settingsStoreFooterHint(),
                                          .onChanged =
                                              [this](const QString& text) {
                                                  m_footerText = text;
                                                  changed();
                                              },
                                          .optional = true,
                                          .maxLines = 2,
                                          .maxLength = kMaxLength },
        box);
    footer->setObjectName(QStringLiteral("footer-") + m_lang);
    // A text box of several lines has no length limit of its own: what goes past it is cut.
    if (QPlainTextEdit* edit = footer->textEdit()) {
        // Setting the cut text fires textChanged once more; that second run finds at most 200
        // units and returns, so the handler does not loop.
        connect(edit, &QPlainTextEdit::textChanged, footer, [edit] {
            const QString text = edit->toPlainText();
            if (text.size() <= kMaxLength)
                return;
            // The length counts UTF-16 units, so the cut can fall inside a character made of two.
            // If unit 200 is the first half of an emoji, that half is dropped as well and 199
            // units stay.
            QString cut = text.left(kMaxLength);
            if (cut.back().isHighSurrogate())
                cut.chop(1);
            edit->setPlainText(cut);
            edit->moveCursor(QTextCursor::End);
        });
    }
    for (ui::KTextField* field : { header, footer }) {
        if (ltr) {
            field->setLayoutDirection(Qt::LeftToRight);
            field->input()->setLayoutDirection(Qt::LeftToRight);
        }
        column->addWidget(field);
    }
    m_fields = box;
    m_fieldsBox->addWidget(box);
}

// Both texts are stored even when only one was edited, so the other may gain an empty entry. The
// maps have to be updated before rebuildPills(), because the dots are worked out from them: the
// first letter typed for a language makes its dot appear, deleting the last one takes it away.
void ReceiptTextsEditor::changed()
{
    putText(m_header, m_lang, m_headerText);
    putText(m_footer, m_lang, m_footerText);
    if (m_onChanged)
        m_onChanged(LocalizedText(m_header), LocalizedText(m_footer));
    rebuildPills();
}

} // namespace tarlex::store_settings
