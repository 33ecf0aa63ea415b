#include "core/application/service/scan_road.h"

#include "core/platform/log.h"

namespace quorvel {

ScanSetup::ScanSetup() {
    zone.id = "0";
    zone.name = "";
    zone.active = true;
    zone.image = "image";
}

ScanId ScanRoad::newScan(ScanOrigin origin) {
    Scan fresh;
    fresh.scanId = state.scanId + 1;
    fresh.origin = origin;
    fresh.isChosenByHand = isPickedByHand(origin);
    static_cast<Scan&>(state) = std::move(fresh);
    return state.scanId;
}

void ScanRoad::setManualBarcode(const std::string& text) {
    services.settings->setManualBarcodeOverride(text);
    state.isChosenByHand = !text.empty();
}

void ScanRoad::clearManualBarcode() {
    // Only a change rewrites the settings' document, and its rewrite waits for the disk.
    if (!services.settings->manualBarcodeOverride().empty()) {
        services.settings->setManualBarcodeOverride("");
    }
    state.isChosenByHand = false;
}

void ScanRoad::warnSearchPending(const std::string& from) {
    log::i("ScanTicketsScreen - " + from + " : Last scanned barcode ( " + state.barcode +
           " ) always in search -> Ignored !!!");
    display.showWarning(ScanWarning::searchPending, state.barcode);
    // A refused scan is never silent: the warning's signal goes with the toast.
    display.playSignal(ResultDisplayStatus::warning, ResultDisplayStampStatus::unknown);
}

} // namespace quorvel
