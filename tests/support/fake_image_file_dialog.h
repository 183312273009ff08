#pragma once

// The picture file dialog without a window: it answers with the file a test set (or none, a
// cancel) and records the types it was asked to offer.

#include "platform/files/image_file_dialog.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarlex::test {

class FakeImageFileDialog final : public ImageFileDialog {
public:
    void open(QWidget* /*context*/, const ImageFileTypes& types, Done done) override
    {
        offered.push_back(types);
        done(chosen);
    }

    std::optional<QString> chosen {};
    std::vector<ImageFileTypes> offered {};
};

} // namespace tarlex::test
