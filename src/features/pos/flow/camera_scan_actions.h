#pragma once

// Scanning several codes with the camera: the camera page asks the till what each code is,
// and the accepted codes enter the cart one after the other.

#include "features/pos/flow/till_context.h"

#include <memory>

namespace tarlex::pos {

class CartCommandActions;
class CodeEntryActions;
class ScanResolver;

class CameraScanActions final {
public:
    CameraScanActions(TillContext& till, CodeEntryActions& codes, CartCommandActions& cart);

    // Whether the camera button has something to open.
    bool cameraAvailable() const;
    void scanCamera(Done done = {});

private:
    CameraPreview preview(std::shared_ptr<ScanResolver> resolver, const QString& currency);
    // Each accepted code in order, silently, waiting for each; a product to create follows
    // once all are in.
    void enterScanned(CameraScanResult scanned, Done done);

    TillContext& m_till;
    CodeEntryActions& m_codes;
    CartCommandActions& m_cart;
};

} // namespace tarlex::pos
