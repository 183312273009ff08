#pragma once

#include <QObject>

namespace tarlex::ui {

// A true-or-false value that tells its listeners when it changes, and only then.
class BoolNotifier final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BoolNotifier)

public:
    explicit BoolNotifier(bool value = false, QObject* parent = nullptr)
        : QObject(parent)
        , m_value(value)
    {
    }

    bool value() const { return m_value; }
    void setValue(bool value)
    {
        if (m_value != value) {
            m_value = value;
            Q_EMIT changed(value);
        }
    }

Q_SIGNALS:
    void changed(bool value);

private:
    bool m_value;
};

} // namespace tarlex::ui
