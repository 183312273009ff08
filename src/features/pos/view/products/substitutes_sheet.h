#pragma once

// The pharmacy's alternatives sheet: the products with the same active ingredient that are
// in stock now, from which the cashier picks one instead of the asked-for product.

#include "features/pos/state/pos_product.h"
#include "features/pos/state/substitutes.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::pos {

// A name picked for a UI language, the deprecated codes "iw" and "in" read as "he" and "id".
QString substituteNameFor(const LocalizedText& names, const QString& languageCode);

// The price a tap on the product sells at: its pack or middle level when that is what it
// sells by, else the base unit.
int64_t substitutePriceMinor(const PosProduct& product, std::optional<int64_t> time = std::nullopt);

// The list of the sheet: a progress indicator while loading, a notice on error or when
// nothing is in stock ("pos-substitutes-empty"), else a hint and one row per available
// substitute ("pos-substitute-<id>").
class SubstitutesList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SubstitutesList)

public:
    SubstitutesList(state::ProviderContainer& container, SubstituteKey key, QString currency, QString askedName,
        std::function<void(std::optional<PosProduct>)> close, QWidget* parent = nullptr);
    ~SubstitutesList() override;

private:
    void rebuild();

    state::ProviderContainer& m_container;
    SubstituteKey m_key;
    QString m_currency;
    QString m_askedName;
    std::function<void(std::optional<PosProduct>)> m_close;
    QWidget* m_content = nullptr;
    std::unique_ptr<ui::ProviderSubscriber> m_subscriber;
};

// Opens the sheet for the product; `done` runs once, with the tapped substitute or with none
// when the sheet was closed. A product without an active ingredient opens nothing and
// answers none at once.
void showSubstitutesSheet(QWidget* context, state::ProviderContainer& container, const QString& currency,
    const PosProduct& product, std::function<void(std::optional<PosProduct>)> done);

} // namespace tarlex::pos
