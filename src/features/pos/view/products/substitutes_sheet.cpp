/*
 * Offers the available substitutes of a product in a sheet and reports one choice. The function at
 * the end derives the lookup key and opens the sheet, whose builder creates the list. The list
 * watches the provider of substitutes and replaces its whole content whenever that changes. A tap
 * stores the product in a slot shared with the sheet's result callback and closes the sheet, and
 * that callback then hands the slot to the caller. The provider container is held by reference all
 * the way, so it must outlive the sheet.
 */
#include "features/pos/view/products/substitutes_sheet.h"

#include "core/catalog/pack.h"
#include "core/format/number.h"
#include "core/i18n_field.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "features/pos/face/pos_marks.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/controls/state_views.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <utility>

namespace tarlex::pos {

namespace {

constexpr char32_t kNoAlternativeIcon = 0xE3BD; // pill

// One substitute: its name on one line, the medicine summary, the stock when it tracks it,
// the prescription, fridge and shelf badges, and its price.
class SubstituteRow final : public QAbstractButton {
public:
    // The labels and badges are children lying over the button, so they are made transparent for
    // the mouse; otherwise a press on them might not reach the button beneath. The row keeps only
    // the name from the substitute, and its price stays that of `now` until the list builds new
    // rows.
    SubstituteRow(const PosSubstitute& substitute, const QString& currency, int64_t now, QWidget* parent)
        : QAbstractButton(parent)
    {
        const ui::TarlexTheme& theme = ui::themeOf(parent);
        const AppLocalizations texts = ui::catalogueOf(parent);
        const PosProduct& product = substitute.product;
        setObjectName(QStringLiteral("pos-substitute-") + product.id);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_name = substituteNameFor(product.nameI18n, moneyLanguage(parent));
        setAccessibleName(m_name);

        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        m_nameLabel = ui::plainTextLabel(m_name, theme.text().titleSmall.withColor(theme.palette().foreground), this);
        m_nameLabel->setObjectName(QStringLiteral("substitute-name"));
        // Ignoring the width hint lets a long name shrink to the space left beside the price
        // instead of widening the row.
        m_nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_nameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(m_nameLabel);
        // The medicine's summary and, for one that tracks stock, what is on the shelf.
        if (product.pharmacy) {
            auto* line = new PharmacyLine(product.pharmacy, 12, this);
            line->setObjectName(QStringLiteral("substitute-pharmacy"));
            line->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Whether there is a summary is known only once the widget has composed its text. An
            // empty one is deleted, because as a child outside the layout it would stay at the
            // row's corner, and inside it would add a gap.
            if (!line->text().isEmpty())
                column->addWidget(line);
            else
                delete line;
        }
        if (product.stockTracked) {
            const QString tag = ui::moneyLocaleTag(parent);
            // When no stock text is supplied, the plain quantity is shown: a stockMilli of 2500
            // becomes 2.5, and three decimals are enough for a single thousandth.
            const QString stock = posStockText(texts, product, product.stockMilli, tag)
                                      .value_or(formatDecimal(static_cast<double>(product.stockMilli) / 1000.0, tag,
                                          DecimalFormat { .maxFractionDigits = 3 }));
            QLabel* stockLabel = ui::plainTextLabel(texts.posPharmacyInStock(stock),
                theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
            stockLabel->setObjectName(QStringLiteral("substitute-stock"));
            stockLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(stockLabel);
        }
        if (!pharmacyBadgeItems(product.pharmacy, texts).empty()) {
            auto* badges = new PharmacyBadges(product.pharmacy, 18, this);
            badges->setObjectName(QStringLiteral("substitute-badges"));
            badges->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(badges, 0, Qt::AlignLeading);
        }
        row->addLayout(column, 1);
        QLabel* price = ui::plainTextLabel(ui::defaultMoneyFormat(parent, substitutePriceMinor(product, now), currency),
            theme.text().titleSmall.withColor(theme.palette().foreground), this);
        price->setObjectName(QStringLiteral("substitute-price"));
        price->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(price, 0, Qt::AlignVCenter);
    }
    Q_DISABLE_COPY_MOVE(SubstituteRow)

    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    // Qt lets the layout place the children before this handler runs, so the label already has its
    // new width. The cut starts from the full name rather than the label's text, so letters come
    // back when the row grows.
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractButton::resizeEvent(event);
        // The name stays on one line, cut with an ellipsis.
        m_nameLabel->setText(
            m_nameLabel->fontMetrics().elidedText(m_name, Qt::ElideRight, std::max(0, m_nameLabel->width())));
    }
    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexPalette& p = ui::paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(shape, isDown() ? p.tint(p.primary, 0.12) : p.card);
        painter.setPen(QPen(hasFocus() ? p.ring : p.border, hasFocus() ? 2 : 1));
        painter.drawPath(shape);
    }

private:
    // Keeps the part before the first hyphen, "ar" from "ar-EG"; a tag without a hyphen is
    // returned whole.
    static QString moneyLanguage(const QObject* context) { return ui::moneyLocaleTag(context).section(u'-', 0, 0); }

    // The uncut name, which the label may show only in part.
    QString m_name;
    QLabel* m_nameLabel = nullptr;
};

} // namespace

// The comparison is exact and expects a bare language code: "iw" is looked up as "he", but "iw-IL"
// would pass unchanged. The callers here therefore cut the region off first.
QString substituteNameFor(const LocalizedText& names, const QString& languageCode)
{
    QString language = languageCode;
    if (language == QLatin1String("iw"))
        language = QStringLiteral("he");
    else if (language == QLatin1String("in"))
        language = QStringLiteral("id");
    return pickI18n(names, language);
}

int64_t substitutePriceMinor(const PosProduct& product, std::optional<int64_t> time)
{
    return product.tapPriceAt(time);
}

// The layout must exist before the first rebuild, which adds its content to it. The provider is
// watched before that rebuild reads it. The subscriber is the last member declared and so the
// first destroyed, while the members its callback uses are still alive.
SubstitutesList::SubstitutesList(state::ProviderContainer& container, SubstituteKey key, QString currency,
    QString askedName, std::function<void(std::optional<PosProduct>)> close, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_key(std::move(key))
    , m_currency(std::move(currency))
    , m_askedName(std::move(askedName))
    , m_close(std::move(close))
    , m_subscriber(std::make_unique<ui::ProviderSubscriber>(container, [this] { rebuild(); }))
{
    setObjectName(QStringLiteral("pos-substitutes"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_subscriber->watch(posSubstitutesProvider(m_key));
    rebuild();
}

// Defined here, where ProviderSubscriber is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
SubstitutesList::~SubstitutesList() = default;

void SubstitutesList::rebuild()
{
    // Deleting the old content also takes it out of the layout together with its rows and their
    // connections. On the first run the pointer is null and the delete does nothing.
    delete m_content;
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const auto closeEmpty = [this] {
        if (m_close)
            m_close(std::nullopt);
    };

    const auto value = m_container.read(posSubstitutesProvider(m_key));
    // The error is tested first, so a state holding both an error and a value would show the
    // notice instead of rows.
    if (value.hasError()) {
        column->addWidget(new ui::EmptyState(ui::EmptyState::Options { .icon = kNoAlternativeIcon,
                                                 .title = texts.posPharmacyAlternativesError(),
                                                 .actionLabel = texts.commonClose(),
                                                 .onAction = closeEmpty,
                                                 .compact = true },
            m_content));
        return;
    }
    if (!value.hasValue()) {
        column->addWidget(new ui::LoadingView(QString(), std::chrono::milliseconds(0), m_content), 0, Qt::AlignCenter);
        return;
    }
    // These pointers refer to the list held by `value` and are good only within this call.
    std::vector<const PosSubstitute*> available;
    for (const PosSubstitute& substitute : value.value()) {
        if (substitute.available)
            available.push_back(&substitute);
    }
    if (available.empty()) {
        auto* empty = new ui::EmptyState(ui::EmptyState::Options { .icon = kNoAlternativeIcon,
                                             .title = texts.posPharmacyAlternativesEmpty(),
                                             .actionLabel = texts.commonClose(),
                                             .onAction = closeEmpty,
                                             .compact = true },
            m_content);
        empty->setObjectName(QStringLiteral("pos-substitutes-empty"));
        column->addWidget(empty);
        return;
    }
    QLabel* hint = ui::plainTextLabel(m_askedName + QStringLiteral(" — ") + texts.posPharmacyAlternativesHint(),
        theme.text().bodyMedium.withColor(theme.palette().mutedForeground), m_content);
    hint->setObjectName(QStringLiteral("pos-substitutes-hint"));
    hint->setWordWrap(true);
    column->addWidget(hint);
    // One reading of the clock serves all rows, so their prices are dated at the same moment.
    const int64_t now = m_container.read(appClockProvider)->nowMillis();
    for (const PosSubstitute* substitute : available) {
        auto* row = new SubstituteRow(*substitute, m_currency, now, m_content);
        // The tap comes long after this call has ended, so the handler carries its own copy of the
        // product.
        const PosProduct product = substitute->product;
        connect(row, &QAbstractButton::clicked, this, [this, product] {
            if (m_close)
                m_close(product);
        });
        column->addWidget(row);
    }
}

void showSubstitutesSheet(QWidget* context, state::ProviderContainer& container, const QString& currency,
    const PosProduct& product, std::function<void(std::optional<PosProduct>)> done)
{
    // Without a key the caller is answered before this function returns, so `done` must be ready
    // to run synchronously.
    const std::optional<SubstituteKey> key = substituteKeyOf(product);
    if (!key) {
        if (done)
            done(std::nullopt);
        return;
    }
    const AppLocalizations texts = ui::catalogueOf(context);
    const QString askedName = substituteNameFor(product.nameI18n, ui::moneyLocaleTag(context).section(u'-', 0, 0));
    // The sheet's result is only a QVariant, so the product travels in this slot, owned jointly by
    // the builder and the result callback. A tap fills it and closes with a value, and `done` gets
    // the product. The close button of a notice also closes with a value but leaves the slot
    // empty, so `done` gets none.
    auto picked = std::make_shared<std::optional<PosProduct>>();
    ui::AdaptiveSheetOptions options;
    options.title = texts.posPharmacyAlternativesTitle();
    options.maxWidth = 520;
    options.builder
        = [&container, key = *key, currency, askedName, picked](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        // Becomes null once the sheet is destroyed, so a late choice is dropped instead of
        // reaching a dead sheet.
        QPointer<ui::AdaptiveSheet> shown(&sheet);
        return new SubstitutesList(
            container, key, currency, askedName,
            [shown, picked](std::optional<PosProduct> choice) {
                if (!shown)
                    return;
                *picked = std::move(choice);
                // The slot is filled before closing because the result callback reads it.
                shown->close(QVariant(true));
            },
            &parent);
    };
    ui::AdaptiveSheet* sheet
        = ui::showAdaptiveSheet(context, std::move(options), [done, picked](std::optional<QVariant> value) {
              if (done)
                  done(value ? *picked : std::nullopt);
          });
    // With no sheet to report back, the answer is given here; `done` is still usable because the
    // callback above captured a copy.
    if (!sheet && done)
        done(std::nullopt);
}

} // namespace tarlex::pos
