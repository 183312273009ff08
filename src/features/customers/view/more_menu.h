#pragma once

// The "More actions" button of the customer screens and its pop-up menu: one entry of 48
// high per action, each with an icon and its text; a choice reports the entry's key.

#include <QToolButton>

#include <functional>
#include <vector>

class QAction;
class QMenu;

namespace tarlex::customers {

struct MoreMenuEntry {
    QString key;
    QString label;
    char32_t icon = 0;
};

class MoreMenuButton final : public QToolButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MoreMenuButton)

public:
    MoreMenuButton(std::vector<MoreMenuEntry> entries, bool outlined, std::function<void(const QString&)> onChoose,
        QWidget* parent = nullptr);
    QMenu* menu() const { return m_menu; }
    // The entry's action ("menu-" and its key), none when it is not offered.
    QAction* entry(const QString& key) const;
    // Runs the entry as a choice in the menu does.
    void choose(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMenu* m_menu;
    bool m_outlined;
    std::function<void(const QString&)> m_onChoose;
};

} // namespace tarlex::customers
