#include "ui/shell/dialog_overlay.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quorvel {

DialogOverlay::DialogOverlay(QWidget* window, QWidget* dialog, bool closeOnOutsideTap,
                             std::function<void()> onClosed)
    : QWidget(window), _dialog(dialog), _closeOnOutsideTap(closeOnOutsideTap),
      _onClosed(std::move(onClosed)) {
    setObjectName(QStringLiteral("dialogOverlay"));
    setAttribute(Qt::WA_NoMousePropagation);
    dialog->setParent(this);
    window->installEventFilter(this);
    dialog->installEventFilter(this);
    place();
    show();
    raise();
    dialog->show();
    // A control that took the focus as it was shown (a main button) keeps it; else the first control of the
    // dialog that accepts the focus takes it; else the dialog.
    if (QWidget* focused = window->focusWidget(); focused && dialog->isAncestorOf(focused))
        return;
    dialog->setFocus();
    for (QWidget* next = dialog->nextInFocusChain(); next && next != dialog;
         next = next->nextInFocusChain()) {
        if (dialog->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled() &&
            next->isVisibleTo(dialog)) {
            next->setFocus();
            break;
        }
    }
}

DialogOverlay::~DialogOverlay() {
    if (!_closed && _onClosed) {
        _closed = true;
        auto onClosed = std::move(_onClosed);
        onClosed();
    }
}

void DialogOverlay::close() {
    if (_closed)
        return;
    _closed = true;
    hide();
    deleteLater();
    emit closed(this);
    if (_onClosed) {
        auto onClosed = std::move(_onClosed);
        onClosed();
    }
}

void DialogOverlay::mousePressEvent(QMouseEvent* event) {
    if (_dialog && _dialog->geometry().contains(event->position().toPoint()))
        return;
    event->accept();
    if (_closeOnOutsideTap)
        close();
}

void DialogOverlay::keyPressEvent(QKeyEvent* event) {
    // Escape reaches here when no control of the dialog took it: it dismisses like a tap outside.
    if (event->key() == Qt::Key_Escape && _closeOnOutsideTap) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DialogOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 0x8A));
}

bool DialogOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The dialog's size follows its content (a text set later, a width taken from the window).
    if (watched == _dialog && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(
            this, [this] { place(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void DialogOverlay::place() {
    if (!parentWidget())
        return;
    setGeometry(parentWidget()->rect());
    if (!_dialog)
        return;
    const QSize hint = _dialog->sizeHint().boundedTo(size());
    const QSize dialogSize = hint.expandedTo(_dialog->minimumSizeHint().boundedTo(size()));
    _dialog->setGeometry(
        QRect(QPoint((width() - dialogSize.width()) / 2, (height() - dialogSize.height()) / 2), dialogSize));
}

} // namespace quorvel
