#pragma once

#include "ui/common/keyboard_wedge_reader.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace quorvel {

class CommonSearchFilterWidget;
class ScanReaderManager;
class ScanSession;
class ScreenRunRoute;

// Where the controls of the scan screen, and of the dialogs over it, stand for the keyboard reader, and what
// a run of keys over them becomes here (a scan, the busy sign); the scan field takes the focus only when no
// dialog, popup or other window holds the keys.
class ScanFieldKeys : public QObject {
    Q_OBJECT
public:
    // `reader`: where a scanner's run read outside the scan field goes.
    ScanFieldKeys(QWidget& screen, ScanSession& session, std::shared_ptr<ScanReaderManager> reader);
    ~ScanFieldKeys() override;

    // The layout's scan field; none: barcodes come from the reader only.
    void watch(CommonSearchFilterWidget* scanField);
    // The answer's panel is gone: the next barcode goes to the scan field, not to whatever control the
    // toolkit would hand the focus on to. A field that cannot take it yet does at its next refocus.
    void focusScanFieldAfterAnswer();
    // With no scan field (the narrow layout), a focus that nothing holds (as the screen opens, or once its
    // control went with the last ticket) goes to the screen's first stop, with its mark: Tab, Enter and Space
    // start from a control the agent sees.
    void focusFirstStopWhenNoneHeld();

private:
    std::optional<KeyboardWedgeReader::KeyPlace> _placeOf(QWidget* target) const;
    // A lookup waits, or the screen is not ready: the field takes no barcode yet.
    bool _scanFieldBusy() const;
    void _runEnded(const keyboard::RunEnd& end) const;
    // The scan field may take the focus: shown, enabled, and nothing over the screen holds the keys.
    bool _scanFieldMayTakeFocus() const;
    void _guardScanFieldFocus(QWidget* old, QWidget* now);

    QWidget& _screen;
    ScanSession& _session;
    std::shared_ptr<ScanReaderManager> _reader;
    QPointer<CommonSearchFilterWidget> _scanField;
    QPointer<ScreenRunRoute> _runRoute;
    QMetaObject::Connection _focusConnection;
};

} // namespace quorvel
