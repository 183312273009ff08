#pragma once

// The keyboard help of the till: every key the till reacts to, grouped into the search and
// results, the cart and the till-wide keys, opened with "?" on an empty search field or from
// the layout sheet.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::pos {

// One help row: the key caps in the order shown and what they do.
struct KeyHelpRow {
    QStringList keys;
    QString label;
    friend bool operator==(const KeyHelpRow&, const KeyHelpRow&) = default;
};

struct KeyHelpGroup {
    QString title;
    std::vector<KeyHelpRow> rows;
    friend bool operator==(const KeyHelpGroup&, const KeyHelpGroup&) = default;
};

// The groups of the sheet; the on-account row only when sales on credit are possible.
std::vector<KeyHelpGroup> keyHelpGroups(const AppLocalizations& texts, bool creditEnabled);

// A key cap: a rounded box, at least 28 wide, with its text centred in the monospaced style.
class KeyCap final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyCap)

public:
    explicit KeyCap(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont capFont() const;

    QString m_text;
};

// The sheet's content (element key "pos-key-help"). It follows the till setup only to know
// whether sales on account are possible. Its texts and theme are those of `context` (the
// till): a sheet builds its content before the content joins the window.
class KeyHelpBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyHelpBody)

public:
    KeyHelpBody(state::ProviderContainer& container, const QWidget* context, QWidget* parent = nullptr);
    ~KeyHelpBody() override;

    bool showsCredit() const { return m_credit; }

private:
    void refresh();
    void rebuild();

    state::ProviderContainer& m_container;
    QPointer<const QWidget> m_context;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_groups = nullptr;
    bool m_credit = false;
    bool m_built = false;
    std::unique_ptr<ui::ProviderSubscriber> m_subscriber;
};

// Opens the keyboard help over the window of `context`, reading the till's state from
// `container`; `closed` runs once when the sheet goes.
void showKeyHelpSheet(QWidget* context, state::ProviderContainer& container, std::function<void()> closed = {});

} // namespace tarlex::pos
