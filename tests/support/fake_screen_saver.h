#pragma once

// The desktop's screen saver as the program meets it on the session bus
// (org.freedesktop.ScreenSaver): it hands out a cookie for each hold and forgets it again, and
// counts what it was asked.

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>

namespace tarlex::test {

class FakeScreenSaver final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    // Serves on the bus at `address` (the session bus when empty); false from `serving` when the
    // name could not be taken.
    explicit FakeScreenSaver(const QString& address = {});
    ~FakeScreenSaver() override;

    bool serving() const { return m_serving; }
    // Holds granted and not let go.
    int held() const { return static_cast<int>(m_cookies.size()); }
    int inhibits() const { return m_inhibits; }
    int releases() const { return m_releases; }

public Q_SLOTS:
    uint Inhibit(const QString& application, const QString& reason);
    void UnInhibit(uint cookie);

private:
    QDBusConnection m_bus;
    bool m_serving = false;
    QSet<uint> m_cookies;
    uint m_next = 1;
    int m_inhibits = 0;
    int m_releases = 0;
};

} // namespace tarlex::test
