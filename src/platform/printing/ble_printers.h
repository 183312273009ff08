#pragma once

// What makes a Bluetooth LE device a receipt printer for us: its name or advertised services,
// which of its characteristics takes the job, and how the job is cut to the link's size.
// Pure functions, so that every rule is tried without a radio.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace tarlex::printing {

// The serial-like services of receipt printers, in rank order (lower case).
extern const std::array<QString, 3> kKnownPrinterServices;
// 0, 1, 2 for the known services, 3 for any other.
int blePrinterServiceRank(const QString& service);

// A device a scan saw.
struct BleSeen {
    QString id; // the platform's device id
    QString name; // trimmed, possibly empty
    QStringList services; // advertised service UUIDs, lower case

    friend bool operator==(const BleSeen&, const BleSeen&) = default;
};

// A characteristic of a connected device that takes writes.
struct BleWritable {
    QString service; // lower case
    QString characteristic; // lower case
    bool canWrite = false; // with response
    bool canWriteWithoutResponse = false;

    friend bool operator==(const BleWritable&, const BleWritable&) = default;
};

bool looksLikePrinterName(const QString& name);
bool looksLikePrinter(const BleSeen& seen);

// Known printer services first (in rank order), within a rank write-without-response first;
// none when nothing takes writes.
std::optional<BleWritable> pickPrinterCharacteristic(const std::vector<BleWritable>& writables);

// 20 below the smallest MTU, else MTU - 3 (the ATT header), at most 244.
int bleChunkSize(int mtu);
// Consecutive slices of `size` bytes, the last one holding the rest; none for no bytes.
std::vector<QByteArray> bleChunks(const QByteArray& bytes, int size);

// Merges `seen` into `devices` by id: a new id is appended; a known one takes a non-empty new
// name and gains the new services. True when that changed anything.
bool mergeBleSeen(std::vector<BleSeen>& devices, const BleSeen& seen);

// Devices without a name dropped, the likely printers first, otherwise in the order seen.
std::vector<BleSeen> sortForPrinters(const std::vector<BleSeen>& seen);

} // namespace tarlex::printing
