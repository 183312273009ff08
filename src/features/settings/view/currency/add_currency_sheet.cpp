/*
 * Builds the list of currencies that can still be added and shows it in an adaptive sheet. A
 * tapped tile reports its code through onPick, which closes the sheet with that code in a
 * QVariant; the sheet's result handler then unpacks it into the optional string that done
 * receives. The list itself knows nothing of the sheet, so it can be built under another parent as
 * well. Nothing is added to the store here: the caller acts on the code.
 */
#include "features/settings/view/currency/add_currency_sheet.h"

#include "features/settings/view/settings_icons.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/state_views.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarlex::store_settings {

namespace {

QWidget* currencyTile(
    const Currency& currency, const QString& language, std::function<void(const QString&)> onPick, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* tile = new QPushButton(parent);
    tile->setObjectName(QStringLiteral("add-currency-") + currency.code);
    tile->setFlat(true);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(48);
    const QString name = catalogCurrencyName(currency.code, language);
    tile->setAccessibleName(currency.code + QStringLiteral(" ") + name);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(12);
    // Codes keep their left-to-right layout even when the rest of the sheet is mirrored for a
    // right-to-left language. The minimum width lets the names of neighbouring tiles start at the
    // same place.
    QLabel* code = ui::plainTextLabel(currency.code, theme.text().labelLarge.withWeight(QFont::DemiBold), tile);
    code->setLayoutDirection(Qt::LeftToRight);
    code->setMinimumWidth(44);
    row->addWidget(code);
    row->addWidget(ui::plainTextLabel(name, theme.text().bodyMedium, tile), 1);
    row->addWidget(
        ui::plainTextLabel(currency.symbol, theme.text().bodyMedium.withColor(theme.palette().mutedForeground), tile));
    // Has to run after the three labels exist, since it finds them as children of the tile. Mouse
    // input over the text then goes to the button beneath.
    for (QLabel* label : tile->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The code is copied into the handler because the currency reference need not outlive this
    // call, while the tile does.
    QObject::connect(tile, &QPushButton::clicked, tile, [onPick, code = currency.code] {
        if (onPick)
            onPick(code);
    });
    return tile;
}

} // namespace

QWidget* makeAddCurrencyList(
    const AddableCurrencies& addable, std::function<void(const QString&)> onPick, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("add-currency-list"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // With nothing left in either group the list is just this notice, without the hint or
    // headings.
    if (addable.common.empty() && addable.more.empty()) {
        auto* empty = new ui::EmptyState(
            { .icon = icons::coins.codePoint, .title = l.settingsCurrenciesAllAdded(), .compact = true }, box);
        empty->setObjectName(QStringLiteral("add-currency-all-added"));
        column->addWidget(empty);
        return box;
    }
    QLabel* hint = ui::plainTextLabel(
        l.settingsCurrenciesAddHint(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), box);
    hint->setWordWrap(true);
    column->addWidget(hint);
    const QString language = l.localeName();
    // An empty group leaves out its heading too: with no common currencies and three more, only
    // the second heading and three tiles appear. Capturing by reference is fine because the lambda
    // is called only before this function returns.
    auto group = [&](const QString& title, const std::vector<Currency>& currencies) {
        if (currencies.empty())
            return;
        column->addSpacing(8);
        column->addWidget(ui::plainTextLabel(title, theme.text().labelLarge.withWeight(QFont::DemiBold), box));
        for (const Currency& currency : currencies)
            column->addWidget(currencyTile(currency, language, onPick, box));
    };
    group(l.settingsCurrenciesCommon(), addable.common);
    group(l.settingsCurrenciesMore(), addable.more);
    return box;
}

void showAddCurrencySheet(
    const QWidget* context, const AddableCurrencies& addable, std::function<void(std::optional<QString>)> done)
{
    ui::AdaptiveSheetOptions options;
    options.title = ui::catalogueOf(context).settingsCurrenciesAdd();
    options.maxWidth = 440;
    // The builder holds its own copy of the lists, so it does not depend on the caller's reference
    // when the sheet runs it.
    options.builder = [addable](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        // The tile handler outlives this builder call, so it holds the sheet weakly and does
        // nothing once the sheet is gone.
        QPointer<ui::AdaptiveSheet> owner(&sheet);
        return makeAddCurrencyList(
            addable,
            [owner](const QString& code) {
                if (owner)
                    owner->close(QVariant(code));
            },
            &parent);
    };
    ui::showAdaptiveSheet(context, std::move(options), [done = std::move(done)](std::optional<QVariant> value) {
        if (!done)
            return;
        // A tap on EUR arrives as a QVariant holding "EUR" and becomes done("EUR"). No value, one
        // that cannot become a string, or an empty string all count as no choice.
        if (value && value->canConvert<QString>() && !value->toString().isEmpty())
            done(value->toString());
        else
            done(std::nullopt);
    });
}

} // namespace tarlex::store_settings
