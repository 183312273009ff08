/*
 * Builds the card of keyboard scanner options once, from the settings it is given, and reports
 * each choice through the save callback. A control hands over a text key or a switch state, a
 * lambda turns that into a changed copy of the settings, and `choose` decides whether it goes out.
 * The card does not take over the new value itself: its controls and `m_settings` stay as they
 * were built, so showing a stored change takes a new card.
 */
#include "features/scanner_settings/view/keyboard_scanner_options.h"

#include "features/printer_settings/face/print_options.h"
#include "ui/catalogue.h"
#include "ui/controls/section_card.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace tarlex::scanner_settings {

using scanner::ScannerSettings;
using scanner::ScanSpeed;
using scanner::ScanSuffix;

namespace {

// A plain QFrame line is drawn in the WindowText colour, so the border colour goes into that
// palette role.
QFrame* optionsDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette p = line->palette();
    p.setColor(QPalette::WindowText, ui::themeOf(parent).palette().border);
    line->setPalette(p);
    return line;
}

// A choice group: its title as a header, the hint in small muted text, the pills.
QWidget* choiceGroup(const QString& name, const QString& title, const QString& hint,
    const std::vector<std::pair<QString, QString>>& options, const std::optional<QString>& current,
    std::function<void(const QString&)> chosen, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel* header = ui::plainTextLabel(title, theme.text().titleSmall, box);
    header->setAccessibleName(title);
    header->setWordWrap(true);
    column->addWidget(header);
    if (!hint.isEmpty()) {
        QLabel* small
            = ui::plainTextLabel(hint, theme.text().bodySmall.withColor(theme.palette().mutedForeground), box);
        small->setWordWrap(true);
        column->addWidget(small);
    }
    column->addSpacing(4);
    // The group's name with a hyphen is passed on as the prefix for the choice, as in
    // "scanner-speed-", which keeps the groups on this card apart.
    column->addWidget(
        printer_settings::makeSegmentedChoice(options, current, std::move(chosen), name + QStringLiteral("-"), box));
    return box;
}

} // namespace

KeyboardScannerOptions::KeyboardScannerOptions(
    ScannerSettings settings, std::function<void(const ScannerSettings&)> save, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_save(std::move(save))
{
    setObjectName(QStringLiteral("scanner-options"));
    const AppLocalizations l = ui::catalogueOf(this);
    // An empty save callback leaves all four handlers below empty, and the controls receive them
    // that way.
    const bool enabled = static_cast<bool>(m_save);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    std::function<void(const QString&)> suffixChosen;
    std::function<void(const QString&)> pauseChosen;
    std::function<void(const QString&)> speedChosen;
    std::function<void(bool)> feedbackChosen;
    if (enabled) {
        // The copy is made from `m_settings` when a choice is made, not while the card is built.
        // The lambdas capture `this`, which is valid as long as the controls, being children of
        // the card, are the ones that call them.
        suffixChosen
            = [this](const QString& key) { choose(m_settings.copyWith({ .suffix = scanner::parseScanSuffix(key) })); };
        pauseChosen = [this](const QString& key) { choose(m_settings.copyWith({ .endPauseMs = key.toInt() })); };
        speedChosen
            = [this](const QString& key) { choose(m_settings.copyWith({ .speed = scanner::parseScanSpeed(key) })); };
        feedbackChosen = [this](bool on) { choose(m_settings.copyWith({ .feedback = on })); };
    }

    column->addWidget(choiceGroup(QStringLiteral("scanner-suffix"), l.scannerhwSuffixTitle(), l.scannerhwSuffixHint(),
        { { QStringLiteral("enter"), l.scannerhwSuffixEnter() }, { QStringLiteral("tab"), l.scannerhwSuffixTab() },
            { QStringLiteral("none"), l.scannerhwSuffixNone() } },
        scanner::scanSuffixKey(settings.suffix), suffixChosen, body));
    // The pause matters only when no key ends the code, so the group is left out for enter and
    // tab. The option keys are the milliseconds as text: choosing "250" goes through `toInt` and
    // is saved as 250. A stored pause of 300 gives the current key "300", which equals none of the
    // three.
    if (settings.suffix == ScanSuffix::none) {
        column->addWidget(choiceGroup(QStringLiteral("scanner-pause"), l.scannerhwPauseTitle(), QString(),
            { { QStringLiteral("100"), l.printingFeedShort() }, { QStringLiteral("250"), l.posDesignMedium() },
                { QStringLiteral("500"), l.printingFeedLong() } },
            QString::number(settings.endPauseMs), pauseChosen, body));
    }
    column->addWidget(optionsDivider(body));
    column->addWidget(choiceGroup(QStringLiteral("scanner-speed"), l.scannerhwSpeedTitle(), l.scannerhwSpeedHint(),
        { { QStringLiteral("fast"), l.scannerhwSpeedFast() }, { QStringLiteral("normal"), l.printingFeedNormal() },
            { QStringLiteral("slow"), l.scannerhwSpeedSlow() } },
        scanner::scanSpeedKey(settings.speed), speedChosen, body));
    column->addWidget(optionsDivider(body));
    auto* sound = new printer_settings::PrinterSwitchRow(
        l.posDesignAddSound(), l.scannerhwFeedbackHint(), settings.feedback, feedbackChosen, body);
    sound->setObjectName(QStringLiteral("scanner-feedback"));
    column->addWidget(sound);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new ui::SectionCard({ .title = l.scannerhwOptionsTitle(), .subtitle = l.scannerhwOptionsHint() }, body, this));
}

void KeyboardScannerOptions::choose(const ScannerSettings& next)
{
    // Choosing the option already shown saves nothing. The comparison is with the settings the
    // card was built from, not with the last ones handed to the callback.
    if (next == m_settings || !m_save)
        return;
    m_save(next);
}

} // namespace tarlex::scanner_settings
