#pragma once

#include "ui/common/dialog_frame_widget.h"
#include "ui/l10n/s.h"

#include <qcoro/qcorotask.h>

class QLineEdit;

namespace quorvel {

// What the password, secret-code and text-input dialogs share: one field, Cancel and OK. OK, Enter in the
// field, a text from the built-in reader (which replaces the field's content) and a keyboard scanner's run
// (which adds to it) confirm; only the first confirmation counts. A confirmed dialog closes first, then
// pauses briefly, then calls its caller back; a dialog closed meanwhile calls nothing. It listens to the
// reader once, from its opening to its closing.
class TextEntryDialogWidget : public DialogFrameWidget {
    Q_OBJECT
public:
    QLineEdit* field() const { return _field; }
    // A keyboard scanner's run, or a person's last keys typed as fast: typed into the field where its
    // cursor is, after what was typed before, then confirmed with the field's whole text.
    void typeRun(const QString& text);

protected:
    // The field is the one line edit in `content`; `logName` starts the dialog's log lines.
    TextEntryDialogWidget(const QString& title, QWidget* content, const QString& logName, const Look& look,
                          QWidget* parent);

    // Whether the confirmed text is accepted; the dialog waits for the answer.
    virtual QCoro::Task<bool> accepts(QString text) = 0;
    // After the dialog closed and paused, with the text confirmed.
    virtual void onAccepted(const QString& text) = 0;
    // After the dialog closed, over `window`.
    virtual void onRefused(QWidget* window) { Q_UNUSED(window); }
    // After the first frame, once the field holds the keyboard focus.
    virtual void fieldFocused() {}

    // The current messages, also before the dialog has a place in a window.
    static S messagesAt(const QObject* position);
    const QString& logName() const { return _logName; }

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<> _onTapOk();
    void _onBarcodeRead(const QString& text);
    void _initBarcodeReader();
    void _closeSelf();

    QLineEdit* _field;
    QString _logName;
    bool _checking = false;
    bool _focusGiven = false;
    bool _subscribed = false;
    QList<QMetaObject::Connection> _readerConnections;
};

} // namespace quorvel
