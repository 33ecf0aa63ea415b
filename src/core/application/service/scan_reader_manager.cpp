/*
 * Writes one log line for each init, start or stop and keeps no state, so the calls may come in
 * any order or be repeated.
 */
#include "core/application/service/scan_reader_manager.h"

#include "core/platform/log.h"

namespace quorvel {

void ScanReaderManager::initBarcodeReader() {
    log::i("ScanReaderManager - Init Barcode Reader : Not supported platform");
}

void ScanReaderManager::startBarcodeReader() {
    log::i("ScanReaderManager - Start Barcode Reader : Not supported platform");
}

void ScanReaderManager::stopBarcodeReader() {
    log::i("ScanReaderManager - Stop Barcode Reader : Not supported platform");
}

} // namespace quorvel
