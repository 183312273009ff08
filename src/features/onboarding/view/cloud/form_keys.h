#pragma once

#include <QPointer>
#include <QWidget>

#include <span>

namespace tarlex::ui {
class KTextField;
}

namespace tarlex::onboarding {

// The keys of a cloud form while it checks and sends what was typed. Each field checks itself
// when it loses the keys, so the form takes them off the field before it checks; they come back
// to the first field the check found wrong, or, once the server has answered (a wrong password,
// no connection), to where the user was typing, so that the next try is typed at once.
class FormKeys final {
public:
    // Takes the keys off `form`; `last` is where they were when Return on the last field had
    // already let them go.
    void letGo(QWidget& form, QWidget& last);
    // Puts the keys on the first of `fields` that shows an error; false when none does.
    bool toFirstError(std::span<ui::KTextField* const> fields);
    // Once the form is no longer busy: the keys go back unless they found a place of their own.
    void giveBack(bool busy);

private:
    QPointer<QWidget> m_back;
};

} // namespace tarlex::onboarding
