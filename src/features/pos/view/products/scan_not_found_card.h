#pragma once

// The card a scan of an unknown code leaves on the till: the code, whether it is all digits,
// and the ways on (look it up by name, or create a product with it).

#include "l10n/gen/app_localizations.h"

#include <QWidget>

#include <functional>

namespace tarlex::pos {

// "13 digits" for a code of digits 0-9 only, else "5 characters" (UTF-16 code units).
QString scanCodeLengthText(const AppLocalizations& l, const QString& code);

class ScanNotFoundCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanNotFoundCard)

public:
    struct Options {
        QString code {};
        std::function<void()> onClose {};
        std::function<void()> onSearch {};
        std::function<void()> onCreate {}; // only for a member who may write products
    };
    explicit ScanNotFoundCard(Options options, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarlex::pos
