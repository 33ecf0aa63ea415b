/*
 * Centres a message with a spinner below it, on a plain background. setMessage changes the text
 * and the spinner's visibility together, so one call describes the entire state.
 */
#include "ui/scan/scan_message_widget.h"

#include "ui/common/plain_label.h"
#include "ui/shell/circular_progress_indicator.h"
#include "ui/theme/custom_theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

ScanMessageWidget::ScanMessageWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("scanMessage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 0, 10, 0);
    _message = new PlainLabel(this);
    _message->setObjectName(QStringLiteral("scanMessageText"));
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    _message->setStyleSheet(
        QStringLiteral("font-size: 30px; font-weight: bold; color: %1;").arg(CustomTheme::textDark.name()));
    column->addStretch(1);
    column->addWidget(_message);
    column->addSpacing(20);
    _spinner = new CircularProgressIndicator(CustomTheme::teal, CustomTheme::border, 4, this);
    _spinner->setObjectName(QStringLiteral("scanMessageSpinner"));
    // The alignment keeps the spinner at its own width in the middle instead of stretching it
    // across the column.
    column->addWidget(_spinner, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

// A hidden spinner takes no room in the column, so with `pending` false the stretches centre the
// message again, apart from the fixed gap of 20 below it.
void ScanMessageWidget::setMessage(const QString& message, bool pending) {
    _message->setText(message);
    _spinner->setVisible(pending);
}

void ScanMessageWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), CustomTheme::background);
}

} // namespace quorvel
