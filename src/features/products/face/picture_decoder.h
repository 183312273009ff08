#pragma once

// Product pictures decoded at the size they are drawn. A picture file is decoded once per
// pixel width, on a worker thread, and kept (within a memory budget) so that lists scrolled
// back and rows built again draw at once; a file that does not decode is remembered too.

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QImageReader;

namespace tarlex::ui {

// The pixel width a picture is decoded at for a box of `box` logical pixels on a screen of
// `devicePixelRatio`: twice its device pixels along the longer side, at least 1.
int pictureDecodeWidth(const QSizeF& box, double devicePixelRatio);

// Decodes the first frame at most `pixelWidth` wide, keeping its proportions (never larger
// than the picture itself). A null image when it does not decode. The reader's allocation
// limit is left on, so a crafted header cannot make it allocate without bound.
QImage decodePicture(QImageReader& reader, int pixelWidth);
QImage decodePictureBytes(const QByteArray& bytes, int pixelWidth);
QImage decodePictureFile(const QString& file, int pixelWidth);

// What is known of one decode.
struct DecodedPicture {
    QImage image {};
    bool failed = false;
};

class PictureDecoder {
public:
    // The budget of decoded pixels kept, in bytes.
    explicit PictureDecoder(int64_t budgetBytes = 64LL * 1024 * 1024);
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // The decode of `file` at `pixelWidth` when known; none while it runs, and then `done`
    // runs on the UI thread once it has finished (not after the decoder is gone).
    std::optional<DecodedPicture> decoded(const QString& file, int pixelWidth, std::function<void()> done);
    // Decodes started on workers so far (for tests and the bench).
    int64_t decodesStarted() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace tarlex::ui
