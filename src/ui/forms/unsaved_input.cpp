/*
 * Keeps each declaration as a child object of its holder, so the object tree is the only registry
 * and nothing has to be unregistered. Collecting searches that tree by object name and asks each
 * mark's predicate on the spot.
 */
#include "ui/forms/unsaved_input.h"

#include <QObject>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace tarlex::ui {

namespace {

const QString kMarkName = QStringLiteral("unsaved-input-mark");

// The declaration, a child of its holder so that it goes with it.
class UnsavedInputMark final : public QObject {
public:
    UnsavedInputMark(QWidget& holder, QString name, std::function<bool()> holds)
        : QObject(&holder)
        , m_name(std::move(name))
        , m_holds(std::move(holds))
    {
        setObjectName(kMarkName);
    }
    const QString& name() const { return m_name; }
    // An empty function counts as holding nothing.
    bool holds() const { return m_holds && m_holds(); }

private:
    QString m_name;
    std::function<bool()> m_holds;
};

} // namespace

void declareUnsavedInput(QWidget& holder, const char* name, std::function<bool()> holds)
{
    // The holder owns the mark through the QObject parent; the name is copied.
    new UnsavedInputMark(holder, QString::fromLatin1(name), std::move(holds));
}

void collectUnsavedInput(const QWidget& root, std::vector<QString>& names)
{
    for (const QObject* object : root.findChildren<QObject*>(kMarkName)) {
        // The class has no Q_OBJECT, so the search goes by name and this cast confirms the type.
        const auto* mark = dynamic_cast<const UnsavedInputMark*>(object);
        if (!mark || !mark->holds())
            continue;
        // Names already in the caller's list count too, so several roots can be collected into one
        // list.
        if (std::find(names.begin(), names.end(), mark->name()) == names.end())
            names.push_back(mark->name());
    }
}

} // namespace tarlex::ui
