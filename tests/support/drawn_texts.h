#pragma once

// The texts a widget or a painting draws, as the screen would draw them: for a check of what a
// reader sees of a text that a control paints itself (no label holds it), and of the order its
// parts read in.

#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QSize>
#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex::test {

// A paint device that keeps the texts drawn on it with their fonts, as the screen would draw
// them at its own resolution.
class TextRecorder final : public QPaintDevice {
public:
    struct Drawn {
        QString text;
        QFont font;
        // The run's left edge in the device's coordinates.
        double left = 0;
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

    // The left edges of the runs drawn one after the other that read `text` together (the
    // shaper splits a number among right-to-left text at its separators; spaces and direction
    // marks are not compared), in the order they were drawn.
    std::vector<double> leftsOf(const QString& text) const
    {
        std::vector<double> lefts;
        const QString wanted = bare(text);
        if (wanted.isEmpty()) {
            return lefts;
        }
        for (size_t first = 0; first < m_drawn.size(); ++first) {
            QString joined;
            double left = m_drawn[first].left;
            for (size_t i = first; i < m_drawn.size() && joined.size() < wanted.size(); ++i) {
                joined += bare(m_drawn[i].text);
                left = std::min(left, m_drawn[i].left);
            }
            if (joined == wanted) {
                lefts.push_back(left);
            }
        }
        return lefts;
    }

    // The left edges of `first` and `second` where they are drawn nearest each other (a line
    // may hold the same digits or the same word elsewhere), none when either was not drawn.
    std::optional<std::pair<double, double>> nearestPair(const QString& first, const QString& second) const
    {
        std::optional<std::pair<double, double>> pair;
        for (const double a : leftsOf(first)) {
            for (const double b : leftsOf(second)) {
                if (!pair || std::abs(a - b) < std::abs(pair->first - pair->second)) {
                    pair = std::make_pair(a, b);
                }
            }
        }
        return pair;
    }

    // The text without its spaces, direction marks and isolates.
    static QString bare(const QString& text)
    {
        QString out;
        for (const QChar c : text) {
            if (!c.isSpace() && c.category() != QChar::Other_Format) {
                out += c;
            }
        }
        return out;
    }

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
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            m_owner.m_drawn.push_back({ item.text(), item.font(), painter()->transform().map(at).x() });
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

} // namespace tarlex::test
