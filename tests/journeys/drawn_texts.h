#pragma once

// The texts a widget or a painting draws, as the screen would draw them: for a check of what a
// reader sees of a text that a control paints itself (no label holds it).

#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QSize>
#include <QString>

#include <vector>

namespace tarlex::journey {

// A paint device that keeps the texts drawn on it with their fonts, as the screen would draw
// them at its own resolution.
class TextRecorder final : public QPaintDevice {
public:
    struct Drawn {
        QString text;
        QFont font;
    };

    TextRecorder(QSize size, int dpi)
        : m_engine(*this)
        , m_size(size)
        , m_dpi(dpi)
    {
    }
    ~TextRecorder() override = default;

    QPaintEngine* paintEngine() const override { return &m_engine; }
    const std::vector<Drawn>& drawn() const { return m_drawn; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_dpi;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        case PdmWidthMM:
            return m_size.width() * 254 / (10 * m_dpi);
        case PdmHeightMM:
            return m_size.height() * 254 / (10 * m_dpi);
        case PdmNumColors:
            return 0x7fffffff;
        }
        return 0;
    }

private:
    class Engine final : public QPaintEngine {
    public:
        explicit Engine(TextRecorder& owner)
            : QPaintEngine(QPaintEngine::AllFeatures)
            , m_owner(owner)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override { }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawPath(const QPainterPath&) override { }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
        void drawTextItem(const QPointF&, const QTextItem& item) override
        {
            m_owner.m_drawn.push_back({ item.text(), item.font() });
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        TextRecorder& m_owner;
    };

    mutable Engine m_engine;
    QSize m_size;
    int m_dpi;
    std::vector<Drawn> m_drawn;
};

} // namespace tarlex::journey
