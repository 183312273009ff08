#pragma once

// The root of the customer display's window: the waiting text until the till's first
// state arrives, then the display view of the current state, in the till theme and the
// catalogue of the state's language (Arabic until a state names another).

#include "core/pos/customer_display.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace tarlex::customer_display {

class CustomerDisplayView;

class CustomerDisplayApp final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerDisplayApp)

public:
    explicit CustomerDisplayApp(bool dark = false, QWidget* parent = nullptr);

    // A state equal to the current one is dropped: false, and nothing is rebuilt.
    bool setState(const DisplayState& state);
    const std::optional<DisplayState>& current() const { return m_current; }
    QString language() const { return m_language; }
    CustomerDisplayView* view() const { return m_view; }
    QLabel* waiting() const { return m_waiting; }

private:
    void applyLanguage(const QString& language, bool animated);

    bool m_dark = false;
    std::optional<DisplayState> m_current;
    QString m_language;
    QLabel* m_waiting = nullptr;
    CustomerDisplayView* m_view = nullptr;
};

} // namespace tarlex::customer_display
