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

} // namespace tarlex::ui
