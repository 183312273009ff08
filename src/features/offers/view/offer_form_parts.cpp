#include "features/offers/view/offer_form_parts.h"

#include "ui/controls/app_button.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QLabel>

namespace tarlex::offers {

ui::AppButton* offerFormButton(const QString& key, const QString& label, ui::AppButtonVariant variant,
    std::function<void()> onPressed, QWidget* parent, std::optional<char32_t> icon, bool busy)
{
    ui::AppButtonOptions options;
    options.label = label;
    options.variant = variant;
    options.onPressed = std::move(onPressed);
    options.icon = icon;
    options.busy = busy;
    auto* b = new ui::AppButton(std::move(options), parent);
    b->setObjectName(key);
    return b;
}

QLabel* offerCaption(const QString& text, QWidget* parent, bool muted)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(text,
        muted ? theme.text().bodySmall.withColor(theme.palette().mutedForeground) : theme.text().titleSmall, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace tarlex::offers
