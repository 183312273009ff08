#include "features/customers/view/sheet_support.h"

#include "core/errors.h"
#include "features/customers/flow/account_writes.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/icons.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tarlex::customers {

ui::KTextField* bookingNoteField(QWidget* form, const QString& objectName, const QString& hint)
{
    ui::KTextFieldOptions note;
    note.label = ui::catalogueOf(form).commonNote();
    note.hint = hint;
    note.optional = true;
    note.textInputAction = ui::TextInputAction::done;
    note.chain = false;
    note.onSubmitted = [form](const QString&) { pressFormSave(form); };
    auto* field = new ui::KTextField(std::move(note), form);
    field->setObjectName(objectName);
    return field;
}

void pressFormSave(QWidget* form)
{
    for (QWidget* at = form; at; at = at->parentWidget()) {
        if (auto* sheet = qobject_cast<ui::AdaptiveSheet*>(at)) {
            if (auto* save = sheet->findChild<QPushButton*>(QStringLiteral("form-save")))
                save->click();
            return;
        }
    }
}

QString bookingFailureText(const QWidget* context, const std::exception_ptr& error)
{
    const AppLocalizations t = ui::catalogueOf(context);
    try {
        std::rethrow_exception(error);
    } catch (const StateError& e) {
        if (e.message() == kNoOpenShift)
            return t.customersGiveCashNeedsShift();
    } catch (...) {
    }
    return t.commonErrorGeneric();
}

SheetFailure::SheetFailure(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sheet-failure"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    setVisible(false);
}

void SheetFailure::showText(const QString& text)
{
    clear();
    m_text = text;
    auto* note = new ui::DangerNote(ui::icons::circleAlert.codePoint, text, this);
    note->setObjectName(QStringLiteral("sheet-failure-note"));
    layout()->addWidget(note);
    m_note = note;
    setVisible(true);
}

void SheetFailure::clear()
{
    m_text.clear();
    if (m_note) {
        m_note->hide();
        m_note->deleteLater();
        m_note = nullptr;
    }
    setVisible(false);
}

bool runBooking(SheetFailure* failure, const std::function<void()>& submit)
{
    try {
        submit();
    } catch (...) {
        if (failure)
            failure->showText(bookingFailureText(failure, std::current_exception()));
        return false;
    }
    if (failure)
        failure->clear();
    return true;
}

} // namespace tarlex::customers
