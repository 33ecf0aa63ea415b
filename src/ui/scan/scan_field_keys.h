#pragma once

#include "ui/common/keyboard_wedge_reader.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QEvent;
class QWidget;

namespace quorvel {

class CommonSearchFilterWidget;
class ScanReaderManager;
class ScanSession;
class ScreenBurstRoute;

// Where the keys typed over the scan screen go: a scanner's burst is a scan wherever it is typed, the scan
// field holds back what is typed while it cannot take it, and takes the focus only when no dialog, popup or
// other window holds the keys.
class ScanFieldKeys : public QObject {
    Q_OBJECT
public:
    // `reader`: where a burst read outside the scan field goes.
    ScanFieldKeys(QWidget& screen, ScanSession& session, std::shared_ptr<ScanReaderManager> reader);
    ~ScanFieldKeys() override;

    // The layout's scan field; none: barcodes come from the reader only.
    void watch(CommonSearchFilterWidget* scanField);
    // The answer's panel is gone: the next barcode goes to the scan field, not to whatever control the
    // toolkit would hand the focus on to. A field that cannot take it yet does at its next refocus.
    void focusScanFieldAfterAnswer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // How the keys typed into this control, or a dialog over the screen, are read: a scanner's burst is a
    // scan; a barcode typed at any pace on a control that takes no text is read whole; a secret is not read.
    KeyboardWedgeReader::KeyRoute _burstRouteOf(QWidget* target) const;
    bool _scanFieldHoldsBackKeys() const;
    // The scan field may take the focus: shown, enabled, and nothing over the screen holds the keys.
    bool _scanFieldMayTakeFocus() const;
    void _guardScanFieldFocus(QWidget* old, QWidget* now);

    QWidget& _screen;
    ScanSession& _session;
    std::shared_ptr<ScanReaderManager> _reader;
    QPointer<CommonSearchFilterWidget> _scanField;
    QPointer<ScreenBurstRoute> _burstRoute;
    QMetaObject::Connection _focusConnection;
    // The keys typed into the scan field while it could not take them, up to their Enter.
    std::optional<QString> _heldBackBarcode;
};

} // namespace quorvel
