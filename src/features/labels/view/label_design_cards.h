#pragma once

// The label settings cards that choose how a label looks: the design, shown as four small
// drawings of the layouts with the frame switch, and the barcode type with the digits switch.

#include "l10n/gen/app_localizations.h"
#include "platform/printing/labels/label_settings.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>

namespace tarlex::labels {

// The screen's save: a change applied to the settings as stored at that moment.
using LabelSave = std::function<void(std::function<LabelSettings(LabelSettings)>)>;

QString labelDesignTitle(const AppLocalizations& l, LabelDesign design);
QString labelDesignHint(const AppLocalizations& l, LabelDesign design);
QString labelSymbologyTitle(const AppLocalizations& l, LabelSymbology symbology);
QString labelSymbologyHint(const AppLocalizations& l, LabelSymbology symbology);

// The schematic of one design on a 40 × 30 grid, always left to right.
class LabelDesignTile final : public QAbstractButton {
    Q_DISABLE_COPY_MOVE(LabelDesignTile)

public:
    LabelDesignTile(LabelDesign design, QString name, bool selected, std::function<void()> onTap, QWidget* parent);
    LabelDesign design() const { return m_design; }
    bool selected() const { return m_selected; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }

private:
    LabelDesign m_design;
    QString m_name;
    bool m_selected;
};

// The four tiles, four in a row from 520 wide, else two; the current design's hint; the frame.
QWidget* makeLabelDesignCard(const LabelSettings& settings, const LabelSave& save, QWidget* parent);
// The four barcode types, the current one's hint and the digits switch.
QWidget* makeLabelSymbologyCard(const LabelSettings& settings, const LabelSave& save, QWidget* parent);

} // namespace tarlex::labels
