/*
 * Reads colour codes and shows them as plain dots or as a picker made of round swatches. A click
 * on a swatch calls the picker's callback with that swatch's code. placeColorPicker delays this
 * call through the event queue, because the caller may answer by placing a new picker, which
 * retires the one whose swatch is still handling the click.
 */
#include "ui/controls/category_colors.h"

#include "core/catalog/category_color.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QLayout>
#include <QPainter>
#include <QPointer>

namespace tarlex::ui {

QColor parseHexColor(const std::optional<QString>& code)
{
    const std::optional<uint32_t> value = readHexColor(code.value_or(QString()));
    // A missing code and an unreadable one end in the same fallback, so callers get a valid colour
    // in every case.
    if (!value)
        return QColor::fromRgba(0xFF64748B);
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000U | *value));
}

CategoryDot::CategoryDot(const QString& code, int diameter, QWidget* parent)
    : QWidget(parent)
    , m_color(parseHexColor(code))
{
    setFixedSize(diameter, diameter);
    // Clicks on the dot go through to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CategoryDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(QRectF(rect()));
}

CategorySwatch::CategorySwatch(const QString& code, bool selected, QWidget* parent)
    : QAbstractButton(parent)
    , m_code(code)
    , m_color(parseHexColor(code))
{
    // Must come before setChecked, which Qt ignores on a button that is not checkable.
    setCheckable(true);
    setChecked(selected);
    setFixedSize(44, 44);
    setCursor(Qt::PointingHandCursor);
    // Upper case without the "#", so "#1e40af" and "#1E40AF" give the same object name.
    setObjectName(QStringLiteral("category-color-") + code.toUpper().remove(u'#'));
}

void CategorySwatch::paintEvent(QPaintEvent*)
{
    const TarlexPalette& palette = themeOf(this).palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(2, 2, 40, 40);
    if (isChecked()) {
        // A 2-pixel ring around the circle, which itself has a 2-pixel border.
        p.setPen(QPen(palette.ring, 2));
        p.setBrush(Qt::NoBrush);
        // The circle spans 2 to 42, so this outline runs from 1 to 43 and its 2-pixel pen just
        // reaches the widget's edges at 0 and 44.
        p.drawEllipse(circle.adjusted(-1, -1, 1, 1));
        p.setPen(QPen(palette.border, 2));
        p.setBrush(m_color);
        // The filled circle shrinks to 5 to 39, and its border reaches 4 to 40. That leaves a
        // 2-pixel gap to the inner edge of the ring at 2 and 42.
        p.drawEllipse(circle.adjusted(3, 3, -3, -3));
        p.setPen(Qt::white);
        p.setFont(iconFont(20));
        p.drawText(circle, Qt::AlignCenter, iconText(icons::check.codePoint));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(circle);
    }
    // Drawn apart from the checked look, so a swatch reached by keyboard is marked whether or not
    // it is the chosen one.
    if (hasFocus()) {
        p.setPen(QPen(palette.ring, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

CategoryColorPicker::CategoryColorPicker(const QString& selected, std::function<void(const QString&)> onPicked,
    std::function<QString(int)> label, QWidget* parent)
    : QWidget(parent)
    , m_onPicked(std::move(onPicked))
{
    setObjectName(QStringLiteral("category-color-picker"));
    auto* layout = new WrapLayout(this, 4, 4, Qt::AlignLeading);
    int position = 0;
    for (const QString& code : categoryColorChoices(selected)) {
        ++position;
        // Case is ignored, so a stored lower-case code still marks its swatch as selected.
        auto* swatch = new CategorySwatch(code, code.compare(selected, Qt::CaseInsensitive) == 0, this);
        if (label)
            swatch->setAccessibleName(label(position));
        // The code is captured by value because the loop's reference is gone by the time of a
        // click.
        connect(swatch, &QAbstractButton::clicked, this, [this, code] {
            if (m_onPicked)
                m_onPicked(code);
        });
        layout->addWidget(swatch);
    }
}

QList<CategorySwatch*> CategoryColorPicker::swatches() const
{
    QList<CategorySwatch*> out;
    for (QObject* child : children()) {
        // The cast skips the layout, which is a child object of the picker too.
        if (auto* swatch = dynamic_cast<CategorySwatch*>(child))
            out.push_back(swatch);
    }
    return out;
}

CategoryColorPicker* placeColorPicker(
    QWidget* host, QWidget* previous, const QString& selected, std::function<void(const QString&)> onPicked)
{
    if (previous) {
        ui::retireWidget(previous);
    }
    const AppLocalizations t = catalogueOf(host);
    // The host can be destroyed between the click and the queued call, so it is held by a guarded
    // pointer and tested again before onPicked runs.
    QPointer<QWidget> guard(host);
    auto* picker = new CategoryColorPicker(
        selected,
        [guard, onPicked = std::move(onPicked)](const QString& code) {
            QMetaObject::invokeMethod(
                guard.data(),
                [guard, onPicked, code] {
                    if (guard)
                        onPicked(code);
                },
                Qt::QueuedConnection);
        },
        [t](int position) { return t.catalogColorOption(QString::number(position)); }, host);
    // The host must already have a layout; the new picker goes to its end.
    host->layout()->addWidget(picker);
    return picker;
}

} // namespace tarlex::ui
