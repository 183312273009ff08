/*
 * Shows either a note field or a button that asks for one, creating each when it is first needed
 * and hiding it afterwards. update() picks between them from the operation, the kept text and
 * whether the button was pressed; the stock sheet's body calls it again on changed(), which is how
 * a press becomes a visible field. The typed text is kept in m_text, so it survives a field
 * rebuilt for another hint.
 */
#include "features/stock/view/stock_note_slot.h"

#include "features/stock/view/stock_sheet_texts.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/text_field.h"

#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::stock {

StockNoteSlot::StockNoteSlot(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
}

void StockNoteSlot::update(StockOp op)
{
    const AppLocalizations t = ui::catalogueOf(this);
    // Text already typed keeps the field in view when the operation moves away from a correction.
    const bool noteField = m_shown || op == StockOp::adjustment || !m_text.isEmpty();
    const QString hint = stockSheetNoteHint(t, op);
    // The hint is given at construction, so a different hint means a new field; the property
    // remembers the present one.
    if (noteField && (!m_note || m_note->property("hint").toString() != hint)) {
        const bool hadFocus = m_note && m_note->lineEdit() && m_note->lineEdit()->hasFocus();
        if (m_note) {
            ui::retireWidget(m_note);
        }
        ui::KTextFieldOptions note;
        note.label = t.commonNote();
        note.optional = true;
        note.hint = hint;
        note.maxLength = 1000;
        note.initialValue = m_text;
        note.onChanged = [this](const QString& text) {
            m_text = text;
            Q_EMIT changed();
        };
        m_note = new ui::KTextField(std::move(note), this);
        m_note->setObjectName(QStringLiteral("stock-note"));
        m_note->setProperty("hint", hint);
        layout()->addWidget(m_note);
        if (hadFocus && m_note->lineEdit())
            m_note->lineEdit()->setFocus();
    }
    if (m_note)
        m_note->setVisible(noteField);
    if (!noteField && !m_add) {
        ui::AppButtonOptions add;
        add.label = t.catalogItemNoteAdd();
        add.variant = ui::AppButtonVariant::tertiary;
        add.onPressed = [this] {
            m_shown = true;
            // Put off by one turn, since the answer to changed() hides the button whose press is
            // still being handled.
            QTimer::singleShot(0, this, [this] {
                Q_EMIT changed();
                if (m_note && m_note->lineEdit())
                    m_note->lineEdit()->setFocus();
            });
        };
        m_add = new ui::AppButton(std::move(add), this);
        m_add->setObjectName(QStringLiteral("stock-note-add"));
        layout()->addWidget(m_add);
    }
    if (m_add)
        m_add->setVisible(!noteField);
}

} // namespace tarlex::stock
