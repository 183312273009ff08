#pragma once

// The store's own EAN-13 codes for products that came without a printed barcode: "99", ten
// random digits and the check digit. The product form makes one on request; label printing
// makes them in batches and checks stored codes before drawing them as EAN-13.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace tarlex {

// Where the random digits come from: the program's secure source, or replayed bytes in tests.
class RandomByteSource {
public:
    virtual ~RandomByteSource() = default;
    virtual uint8_t nextByte() = 0;
};

// libsodium's randombytes.
class SecureRandomBytes final : public RandomByteSource {
public:
    uint8_t nextByte() override;
};

namespace barcode_generator {

// The check digit of exactly twelve ASCII digits; any other text raises
// ArgumentError("first12", text, "genau 12 Ziffern").
int ean13CheckDigit(const QString& first12);
// Exactly thirteen ASCII digits whose last is the check digit of the others. Never raises.
bool isValidEan13(const QString& code);

// "99", ten digits each uniform over 0 … 9 (a byte is drawn again until it is below 250,
// then taken modulo 10), and the check digit.
QString generateInternalBarcode(RandomByteSource& random);

// Whether a code is already in use (the catalog's barcodeInUse); its failures pass through.
using BarcodeInUse = std::function<bool(const QString&)>;

// A fresh code the test reports as free, after at most 20 tries; then
// StateError("Kein freier Barcode nach 20 Versuchen").
QString generateUniqueBarcode(RandomByteSource& random, const BarcodeInUse& inUse);
// `count` distinct free codes, made one after another; any failure fails the whole batch.
std::vector<QString> generateBarcodeBatch(int count, RandomByteSource& random, const BarcodeInUse& inUse);

} // namespace barcode_generator

} // namespace tarlex
