#pragma once

#include <QObject>
#include <QString>

namespace quorvel {

// The one source of barcodes read by a reader built into the device (keyboard scanners type into the scan
// field instead). This computer has no such reader: the operations only log so, and nothing is ever emitted;
// screens and dialogs listen all the same, so a device with a reader would feed them like a keyboard scanner.
class ScanReaderManager : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void initBarcodeReader();
    void startBarcodeReader();
    void stopBarcodeReader();

    // What a native reader would call: one text per scanned barcode, an error, or the end of its stream.
    void emitBarcode(const QString& text) { emit barcodeRead(text); }
    // A keyboard scanner's barcode typed outside any field that takes it: for the scan screen alone, so that
    // a dialog that reads the built-in reader's texts as its answer never takes a scanner's keys for one.
    void emitKeyboardBarcode(const QString& text) { emit keyboardBarcodeRead(text); }

signals:
    // The stream: every listener receives every text emitted after it connected.
    void barcodeRead(const QString& text);
    void keyboardBarcodeRead(const QString& text);
    void streamError(const QString& error);
    void streamDone();
};

} // namespace quorvel
