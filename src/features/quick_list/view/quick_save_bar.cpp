/*
 * Builds the bar once in the constructor and afterwards only refills its labels and button from
 * the QuickListUi passed to update. The bar keeps no list state, so update has to be called after
 * each change that should show. A press merely emits savePressed, and the saving itself is left to
 * whoever is connected.
 */
#include "features/quick_list/view/quick_save_bar.h"

#include "features/quick_list/state/quick_list_controller.h"
#include "features/quick_list/view/quick_list_screen.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::quick_list {

QuickSaveBar::QuickSaveBar(QWidget* parent)
    : QWidget(parent)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    setObjectName(QStringLiteral("quick-save-bar"));
    auto* barRow = new QHBoxLayout(this);
    barRow->setContentsMargins(16, 10, 16, 10);
    auto* texts = new QVBoxLayout;
    m_summary = ui::plainTextLabel(QString(), theme.text().bodyMedium.withWeight(700), this);
    m_summary->setObjectName(QStringLiteral("quick-summary"));
    m_summary->setWordWrap(true);
    texts->addWidget(m_summary);
    m_needsFix = ui::plainTextLabel(QString(), theme.text().bodySmall, this);
    m_needsFix->setObjectName(QStringLiteral("quick-needs-fix"));
    QPalette colours = m_needsFix->palette();
    colours.setColor(QPalette::WindowText, theme.palette().danger);
    m_needsFix->setPalette(colours);
    texts->addWidget(m_needsFix);
    barRow->addLayout(texts, 1);
    m_save = new ui::AppButton({ .label = l.quickListSave(), .icon = ui::icons::check.codePoint }, this);
    m_save->setObjectName(QStringLiteral("quick-save"));
    barRow->addWidget(m_save);
}

// This name hides QWidget::update, so a repaint request on this class has to be written as
// QWidget::update().
void QuickSaveBar::update(const QuickListUi& ui)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_summary->setText(ui.saving
            ? l.quickListSaving(QString::number(ui.progress.first), QString::number(ui.progress.second))
            : quickSummaryText(l, ui.collected->summary, rtl));
    const int fix = int(ui.collected->issues.size() + ui.failures.size());
    m_needsFix->setVisible(!ui.saving && fix > 0);
    m_needsFix->setText(fix > 0 ? l.quickListNeedsFix(fix) : QString());
    m_save->setBusy(ui.saving);
    // An empty function takes the press handler away while there is nothing to save or a save is
    // running, so a second press cannot start another save. Until the first update the button has
    // no handler either.
    m_save->setOnPressed(ui.dirty() && !ui.saving ? [this] { Q_EMIT savePressed(); } : std::function<void()>());
}

} // namespace tarlex::quick_list
