#pragma once

#include <QString>

class QWidget;

namespace tarlex::ui {

// The control of a rebuilt area that had the focus last, by its object name: the new body
// repeats the old one's names, so the keys stay on the same control across a rebuild under the
// user's hand (a list of printers refreshed while one is focused).
class FocusByName final {
public:
    // Remembers `area`'s focus widget, before its body is retired.
    explicit FocusByName(const QWidget& area);

    // Gives the focus to the enabled control of that name inside `body`, if there is one.
    void restoreIn(QWidget& body) const;

private:
    QString m_name;
};

// The name of the control that has the keys now, when it lies inside `area`; empty when the keys
// are elsewhere (a rebuild of `area` then leaves them where they are).
QString keysNameIn(const QWidget& area);

// After `area` was rebuilt with the keys inside it: gives them to the enabled control of that
// name in `body`, else to `body`'s first control, so that they do not fall to the next control of
// the window's chain (the sidebar) as the old body goes. Does nothing without a name.
void keysBackByName(QWidget& body, const QString& name);

} // namespace tarlex::ui
