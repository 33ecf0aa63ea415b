#include "ui/common/text_entry_dialog_widget.h"

#include "core/application/service/scan_reader_manager.h"
#include "core/platform/log.h"
#include "ui/common/dialog_host.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/common/secondary_action_button_widget.h"
#include "ui/common/ui_pause.h"
#include "ui/common/window_services.h"

#include <QHideEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <chrono>

namespace quorvel {

S TextEntryDialogWidget::messagesAt(const QObject* position) {
    return S::maybeOf(position).value_or(S{});
}

TextEntryDialogWidget::TextEntryDialogWidget(const QString& title, QWidget* content, const QString& logName,
                                             const Look& look, QWidget* parent)
    : DialogFrameWidget(
          {new SecondaryActionButtonWidget(messagesAt(parent).cancel(), [this] { _closeSelf(); }),
           new MainActionButtonWidget(messagesAt(parent).ok(), [this] { _onTapOk(); })},
          title, content, look, parent),
      _field(content->findChild<QLineEdit*>()), _logName(logName) {
    setWayOut(findChild<SecondaryActionButtonWidget*>());
    connect(_field, &QLineEdit::returnPressed, this, [this] { _onTapOk(); });
}

void TextEntryDialogWidget::keyPressEvent(QKeyEvent* event) {
    // Enter in the field has confirmed already; it goes no further.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    DialogFrameWidget::keyPressEvent(event);
}

void TextEntryDialogWidget::_initBarcodeReader() {
    if (_subscribed)
        return;
    log::i((_logName + QStringLiteral(" Init Barcode Reader")).toStdString());
    const auto reader = DialogHost::servicesOf(this).scanReader;
    _subscribed = true;
    // The connections end with this dialog, or earlier when it closes.
    const std::string errorLine =
        (_logName + QStringLiteral(" - ScanReaderManager stream error")).toStdString();
    const std::string doneLine =
        (_logName + QStringLiteral(" - ScanReaderManager stream done")).toStdString();
    _readerConnections = {
        connect(reader.get(), &ScanReaderManager::barcodeRead, this,
                [this](const QString& text) { _onBarcodeRead(text); }),
        connect(reader.get(), &ScanReaderManager::streamError, this,
                [errorLine](const QString& error) { log::e(errorLine, error.toStdString()); }),
        connect(reader.get(), &ScanReaderManager::streamDone, this, [doneLine] { log::i(doneLine); }),
    };
}

void TextEntryDialogWidget::showEvent(QShowEvent* event) {
    DialogFrameWidget::showEvent(event);
    // Opened: it stands in its window now, whose reader it listens to.
    _initBarcodeReader();
    if (_focusGiven)
        return;
    _focusGiven = true;
    // After the first frame, so that the buttons and the overlay have placed their focus already.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!isVisible())
                return;
            _field->setFocus(Qt::OtherFocusReason);
            fieldFocused();
        },
        Qt::QueuedConnection);
}

void TextEntryDialogWidget::hideEvent(QHideEvent* event) {
    // Hidden by the program (not by a minimised window): the dialog has closed, however it closed.
    if (!event->spontaneous()) {
        for (const QMetaObject::Connection& connection : std::as_const(_readerConnections))
            disconnect(connection);
        _readerConnections.clear();
        _field->clearFocus();
    }
    DialogFrameWidget::hideEvent(event);
}

void TextEntryDialogWidget::_closeSelf() {
    if (DialogHost* host = DialogHost::of(this))
        host->closeDialog(this);
}

void TextEntryDialogWidget::_onBarcodeRead(const QString& text) {
    // While a confirmation runs the field keeps what is being checked.
    if (_checking)
        return;
    _field->setText(text);
    _onTapOk();
}

void TextEntryDialogWidget::typeRun(const QString& text) {
    if (_checking)
        return;
    // The keys of a run never reached the field: they go where the typed ones went.
    _field->insert(text);
    _onTapOk();
}

QCoro::Task<> TextEntryDialogWidget::_onTapOk() {
    // Enter, OK and the reader may all confirm; only the first one counts.
    if (_checking)
        co_return;
    _checking = true;
    QPointer<TextEntryDialogWidget> self(this);
    const QString text = _field->text();
    auto check = accepts(text);
    const bool accepted = co_await check;
    if (!self)
        co_return;
    // The dialog closes after its one confirmation, whatever the answer: nothing confirms it again.
    DialogHost* host = DialogHost::of(this);
    // Closed meanwhile (Cancel, a tap outside): the agent gave up, nothing follows.
    if (!host || !host->closeDialog(this))
        co_return;
    if (accepted) {
        pauseWithoutEvents(std::chrono::milliseconds(100));
        onAccepted(text);
    } else {
        onRefused(host->window());
    }
}

} // namespace quorvel
