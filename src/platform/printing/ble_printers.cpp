/*
 * Judges scanned devices and cuts print jobs to size, without I/O. mergeBleSeen keeps one entry
 * per device id, and sortForPrinters orders such a list by looksLikePrinter. For a connected
 * device, pickPrinterCharacteristic chooses where to write, and bleChunkSize gives the size for
 * bleChunks. The device check and the choice of characteristic share blePrinterServiceRank, so a
 * change to kKnownPrinterServices touches both.
 */
#include "platform/printing/ble_printers.h"

#include <QRegularExpression>

#include <algorithm>

namespace tarlex::printing {

// Entries must be in lower case: the lookup lowers its argument, not these.
const std::array<QString, 3> kKnownPrinterServices { QStringLiteral("000018f0-0000-1000-8000-00805f9b34fb"),
    QStringLiteral("49535343-fe7d-4ae5-8fa9-9fafd205e455"), QStringLiteral("e7810a71-73ae-499d-8c15-faa9aef0c3f2") };

int blePrinterServiceRank(const QString& service)
{
    const QString lower = service.toLower();
    for (std::size_t i = 0; i < kKnownPrinterServices.size(); ++i) {
        if (kKnownPrinterServices[i] == lower) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(kKnownPrinterServices.size());
}

bool looksLikePrinterName(const QString& name)
{
    // Short brand marks need a boundary, so that ordinary words do not match: "POS58" and "PT-210"
    // do, "Position" and "PT Gym" do not; "80 mm" does, "180mm" does not. Ignoring case also
    // widens the [a-z] lookahead to capitals, so "POSTER" stays out.
    static const QRegularExpression pattern(
        QStringLiteral(R"(print|\b(pos|mpt|mtp|rpp)(?![a-z])|\b(xp|pt|zj|jp|tm|spp)(-|\d)|zjiang|goojprt|peripage|)"
                       R"(phomemo|hprt|sunmi|rongta|munbyn|netum|\bhoin|thermal|receipt|\b(58|80)\s?mm)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

bool looksLikePrinter(const BleSeen& seen)
{
    // 3 is the rank of an unknown service, that is the size of kKnownPrinterServices; the two must
    // change together.
    const bool knownService = std::any_of(seen.services.begin(), seen.services.end(),
        [](const QString& service) { return blePrinterServiceRank(service) < 3; });
    return knownService || looksLikePrinterName(seen.name);
}

std::optional<BleWritable> pickPrinterCharacteristic(const std::vector<BleWritable>& writables)
{
    std::vector<BleWritable> candidates;
    std::copy_if(writables.begin(), writables.end(), std::back_inserter(candidates),
        [](const BleWritable& w) { return w.canWrite || w.canWriteWithoutResponse; });
    if (candidates.empty()) {
        return std::nullopt;
    }
    // Stable, so that equal ranks keep the order the device reported them in.
    std::stable_sort(candidates.begin(), candidates.end(), [](const BleWritable& a, const BleWritable& b) {
        const int rankA = blePrinterServiceRank(a.service);
        const int rankB = blePrinterServiceRank(b.service);
        if (rankA != rankB) {
            return rankA < rankB;
        }
        // False for equal pairs in both directions, as the sort requires of its comparison.
        return a.canWriteWithoutResponse && !b.canWriteWithoutResponse;
    });
    return candidates.front();
}

// An MTU of 185 gives 182; 512 would give 509 and is held to 244.
int bleChunkSize(int mtu)
{
    if (mtu < 23) {
        return 20;
    }
    return std::min(mtu - 3, 244);
}

std::vector<QByteArray> bleChunks(const QByteArray& bytes, int size)
{
    std::vector<QByteArray> chunks;
    // At least 1, since a step of zero would never reach the end.
    const qsizetype step = std::max(size, 1);
    for (qsizetype offset = 0; offset < bytes.size(); offset += step) {
        chunks.push_back(bytes.mid(offset, step));
    }
    return chunks;
}

bool mergeBleSeen(std::vector<BleSeen>& devices, const BleSeen& seen)
{
    const auto known
        = std::find_if(devices.begin(), devices.end(), [&seen](const BleSeen& d) { return d.id == seen.id; });
    if (known == devices.end()) {
        devices.push_back(seen);
        return true;
    }
    bool changed = false;
    // A sighting without a name does not erase a name already known.
    if (!seen.name.isEmpty() && seen.name != known->name) {
        known->name = seen.name;
        changed = true;
    }
    for (const QString& service : seen.services) {
        if (!known->services.contains(service)) {
            known->services.push_back(service);
            changed = true;
        }
    }
    return changed;
}

std::vector<BleSeen> sortForPrinters(const std::vector<BleSeen>& seen)
{
    std::vector<BleSeen> named;
    std::copy_if(seen.begin(), seen.end(), std::back_inserter(named),
        [](const BleSeen& d) { return !d.name.trimmed().isEmpty(); });
    // Stable in both groups: Lampe, PT-210, Uhr, POS58 becomes PT-210, POS58, Lampe, Uhr.
    std::stable_partition(named.begin(), named.end(), [](const BleSeen& d) { return looksLikePrinter(d); });
    return named;
}

} // namespace tarlex::printing
