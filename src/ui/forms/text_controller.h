#pragma once

#include <QObject>
#include <QString>

namespace tarlex::ui {

// Holds the text of a field for its owner: the owner reads and sets it, the field keeps
// it in step with what it shows.
class TextController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextController)

public:
    explicit TextController(QString text = {}, QObject* parent = nullptr)
        : QObject(parent)
        , m_text(std::move(text))
    {
    }

    const QString& text() const { return m_text; }
    void setText(const QString& text)
    {
        if (text != m_text) {
            m_text = text;
            Q_EMIT textChanged(m_text);
        }
    }

Q_SIGNALS:
    void textChanged(const QString& text);

private:
    QString m_text;
};

} // namespace tarlex::ui
