#include "ui/forms/field_note.h"

#include "ui/kept_place.h"

#include <QLabel>
#include <QStackedLayout>

namespace tarlex::ui {

FieldNote::FieldNote(QWidget& helper, QLabel& error, bool helperShown, QWidget* parent)
    : QWidget(parent)
    , m_helper(helper)
    , m_error(error)
    , m_helperShown(helperShown)
{
    // A stack is as high as its highest page, shown or not.
    auto* stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(&m_helper);
    stack->addWidget(&m_error);
    setError(QString());
}

void FieldNote::keepErrorLine()
{
    m_keepsErrorLine = true;
    keepLinePlace(m_error);
    setVisible(true);
}

void FieldNote::setError(const QString& error)
{
    m_error.setText(error);
    // An error set from outside (a refused save) has no line before it comes, as most fields
    // never show one; once shown, its line stays, so that the fix typed takes it away again
    // and moves nothing.
    if (!error.isEmpty() && !m_keepsErrorLine) {
        keepErrorLine();
    }
    static_cast<QStackedLayout*>(layout())->setCurrentWidget(error.isEmpty() ? &m_helper : &m_error);
    setVisible(m_keepsErrorLine || m_helperShown);
}

} // namespace tarlex::ui
