/*
 * Builds the two choice sheets of the shell, for the language and for the theme. Both go through
 * one helper that opens an adaptive sheet, lets a callback fill a column with choice rows and puts
 * the focus on the selected row. A row only runs the callback it was given; that callback reports
 * the choice first and closes the sheet second. The lists of languages and themes are shared
 * constants, so their order here is the order on the screen.
 */
#include "ui/shell/display_sheets.h"

#include "l10n/app_locale.h"
#include "l10n/locale_rules.h"
#include "ui/autofocus.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace tarlex::shell {

// The system mode leaves the switch and gets its label from the last return, so a value outside
// the enum would read as the system theme too.
QString themeModeLabel(const AppLocalizations& t, ThemeModeChoice mode)
{
    switch (mode) {
    case ThemeModeChoice::light:
        return t.shellThemeLight();
    case ThemeModeChoice::dark:
        return t.shellThemeDark();
    case ThemeModeChoice::system:
        break;
    }
    return t.shellThemeSystem();
}

const std::array<ThemeModeOption, 3>& themeModeOptions()
{
    static constexpr std::array<ThemeModeOption, 3> options { { { ThemeModeChoice::system, 0xE11D },
        { ThemeModeChoice::light, 0xE178 }, { ThemeModeChoice::dark, 0xE11E } } };
    return options;
}

// These strings are compared with the current tag, become part of the rows' object names and are
// handed to the caller, so changing one changes all three.
const std::array<const char*, 5>& languageChoiceTags()
{
    static constexpr std::array<const char*, 5> tags { "ar", "ckb", "kmr", "en", "de" };
    return tags;
}

// The selection is fixed at construction: weight, check mark and fill depend on it and there is no
// setter, so showing another selection means making new rows. An icon of 0 leaves out the leading
// glyph.
ChoiceRow::ChoiceRow(const QString& label, bool selected, std::function<void()> onTap, char32_t icon,
    Qt::LayoutDirection labelDirection, QWidget* parent)
    : QWidget(parent)
    , m_selected(selected)
    , m_onTap(std::move(onTap))
{
    setFocusPolicy(Qt::StrongFocus);
    ui::setFocusRingShape(*this, ui::RingBase::rounded(6));
    setMinimumHeight(48);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexPalette& p = theme.palette();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(12);
    const auto glyph = [&](char32_t code, const QColor& color) {
        auto* label = new QLabel(ui::iconText(code), this);
        label->setFont(ui::iconFont(20));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
        return label;
    };
    if (icon != 0) {
        row->addWidget(glyph(icon, p.mutedForeground));
    }
    auto* text = new QLabel(label, this);
    text->setObjectName(QStringLiteral("choice-label"));
    text->setTextFormat(Qt::PlainText);
    text->setFont(theme.text().bodyLarge.withWeight(selected ? 600 : 400).font());
    // A language's name keeps its own direction whatever the sheet's is. AlignLeading is mirrored
    // for right-to-left text, so an Arabic name starts at the right even in an English sheet.
    if (labelDirection != Qt::LayoutDirectionAuto) {
        text->setLayoutDirection(labelDirection);
        text->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    }
    row->addWidget(text, 1);
    if (selected) {
        QLabel* check = glyph(0xE06C, theme.isDark() ? p.foreground : p.primary);
        check->setObjectName(QStringLiteral("choice-check"));
        row->addWidget(check);
    }
}

void ChoiceRow::paintEvent(QPaintEvent*)
{
    if (!m_selected) {
        return;
    }
    const ui::TarlexPalette& p = ui::paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, p.tint(p.primary, 0.08));
}

// The choice is made on release and only inside the row, so a press can be cancelled by dragging
// away. Nothing of the row is touched after the callback, because the callback closes the sheet
// the row stands in.
void ChoiceRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
        m_onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ChoiceRow::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && m_onTap) {
        m_onTap();
        return;
    }
    // The arrows walk the choices, as in any list of choices.
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        // The rows must be direct children of one parent and created in their visual order,
        // because findChildren returns them in the order of the parent's child list. A row nested
        // in another widget would be left out of the walk.
        const QList<ChoiceRow*> rows = parentWidget()->findChildren<ChoiceRow*>(QString(), Qt::FindDirectChildrenOnly);
        const qsizetype at = rows.indexOf(this) + (event->key() == Qt::Key_Down ? 1 : -1);
        // The walk stops at both ends instead of wrapping: Down on the last of five rows gives 4 +
        // 1 = 5, which is outside the list, so the focus stays and the key is still consumed.
        if (at >= 0 && at < rows.size())
            rows.at(at)->setFocus(Qt::TabFocusReason);
        return;
    }
    QWidget::keyPressEvent(event);
}

namespace {

// The fill callback is captured by value, so the builder does not depend on this function's
// arguments still being alive. It has to add its rows under the given parent before it returns,
// since the search for the selected row follows at once.
void showChoices(QWidget* context, const QString& title,
    std::function<void(QWidget& parent, QVBoxLayout& column, ui::AdaptiveSheet& sheet)> fill)
{
    ui::showAdaptiveSheet(context,
        { .builder =
                [fill](QWidget& parent, ui::AdaptiveSheet& sheet) {
                    auto* box = new QWidget(&parent);
                    auto* column = new QVBoxLayout(box);
                    column->setContentsMargins(0, 0, 0, 0);
                    column->setSpacing(4);
                    fill(*box, *column, sheet);
                    // The keys start on the present choice, so the arrows and Return choose
                    // another without a pointer.
                    for (ChoiceRow* row : box->findChildren<ChoiceRow*>()) {
                        if (row->selected()) {
                            ui::autofocusSoon(*row);
                            break;
                        }
                    }
                    return box;
                },
            .maxWidth = 420,
            .title = title });
}

} // namespace

// The current tag must equal one of the offered tags exactly. With "de" the German row is selected
// and focused; with "de-AT" no row would be, and no focus would be requested.
void showLanguageSheet(QWidget* context, const QString& currentTag, std::function<void(const QString& tag)> choose)
{
    showChoices(context, ui::catalogueOf(context).commonLanguage(),
        [currentTag, choose](QWidget& parent, QVBoxLayout& column, ui::AdaptiveSheet& sheet) {
            for (const char* tag : languageChoiceTags()) {
                const QString code = QString::fromLatin1(tag);
                const AppLocale locale = AppLocale::fromTag(code);
                // The choose callback runs before the sheet is closed and may itself bring the
                // sheet down, so the pointer is checked again afterwards.
                QPointer<ui::AdaptiveSheet> open(&sheet);
                auto* row = new ChoiceRow(
                    localeNativeName(locale), code == currentTag,
                    [open, choose, code] {
                        if (choose) {
                            choose(code);
                        }
                        if (open) {
                            open->close(QVariant(code));
                        }
                    },
                    0, isRtlLocale(locale) ? Qt::RightToLeft : Qt::LeftToRight, &parent);
                row->setObjectName(QStringLiteral("language-") + code);
                column.addWidget(row);
            }
        });
}

void showThemeSheet(QWidget* context, ThemeModeChoice current, std::function<void(ThemeModeChoice)> choose)
{
    // The texts are copied into the builder, which can then label the rows without going back to
    // the context widget.
    const AppLocalizations texts = ui::catalogueOf(context);
    showChoices(context, texts.shellTheme(),
        [texts, current, choose](QWidget& parent, QVBoxLayout& column, ui::AdaptiveSheet& sheet) {
            for (const auto& [mode, icon] : themeModeOptions()) {
                QPointer<ui::AdaptiveSheet> open(&sheet);
                auto* row = new ChoiceRow(
                    themeModeLabel(texts, mode), mode == current,
                    [open, choose, mode = mode] {
                        if (choose) {
                            choose(mode);
                        }
                        if (open) {
                            open->close(QVariant(int(mode)));
                        }
                    },
                    icon, Qt::LayoutDirectionAuto, &parent);
                // The enum's number goes into the object name and the sheet's result: dark gives
                // "theme-2" and closes with 2. Reordering the enum would change both.
                row->setObjectName(QStringLiteral("theme-%1").arg(int(mode)));
                column.addWidget(row);
            }
        });
}

} // namespace tarlex::shell
