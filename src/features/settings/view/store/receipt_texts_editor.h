#pragma once

// The receipt's top and bottom lines in each of the five languages. The editor keeps its own
// copies of both maps while the form is open and hands fresh copies to the form after every
// edit; switching the language only shows another pair and is no edit.

#include "core/i18n_field.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tarlex::ui {
class KTextField;
}

namespace tarlex::store_settings {

// The languages a receipt text can be written in, in the order of their pills.
const std::vector<QString>& receiptTextLanguages();
// The language's own name as its pill shows it; any other code as it stands.
QString receiptLanguageName(const QString& code);

class ReceiptTextsEditor final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReceiptTextsEditor)

public:
    using Changed = std::function<void(const LocalizedText& header, const LocalizedText& footer)>;
    static constexpr int kMaxLength = 200;

    ReceiptTextsEditor(LocalizedText header, LocalizedText footer, const QString& initialLanguage, Changed onChanged,
        QWidget* parent = nullptr);

    const QString& language() const { return m_lang; }
    void switchTo(const QString& code);
    // Whether the header or the footer of the language holds more than blanks.
    bool hasText(const QString& code) const;

private:
    void rebuildPills();
    void rebuildFields();
    void changed();

    LocalizedText m_header;
    LocalizedText m_footer;
    QString m_lang;
    Changed m_onChanged;
    QString m_headerText;
    QString m_footerText;
    QVBoxLayout* m_pillsBox = nullptr;
    QVBoxLayout* m_fieldsBox = nullptr;
    QPointer<QWidget> m_pills;
    QPointer<QWidget> m_fields;
};

} // namespace tarlex::store_settings
