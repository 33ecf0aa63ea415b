#include "ui/common/dialog_frame_widget.h"

#include "ui/theme/custom_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvel {

namespace {
constexpr int kDialogRadius = 10;
constexpr qreal kContentShareOfWindow = 0.7;
} // namespace

DialogFrameWidget::DialogFrameWidget(QList<QWidget*> actions, const QString& title, QWidget* content,
                                     Tone tone, QWidget* parent)
    : QWidget(parent), _tone(tone), _title(new QLabel(title)), _content(content) {
    setObjectName(QStringLiteral("dialogFrame"));
    setAttribute(Qt::WA_StyledBackground, false);

    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("dialogTitleBand"));
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(20, 20, 20, 20);
    _title->setObjectName(QStringLiteral("dialogTitle"));
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    const QColor titleColor = tone == Tone::warning ? CustomTheme::white : CustomTheme::textDark;
    _title->setStyleSheet(
        QStringLiteral("font-size: 25px; font-weight: bold; color: %1;").arg(titleColor.name()));
    bandLayout->addWidget(_title);

    auto* contentBox = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(contentBox);
    contentLayout->setContentsMargins(30, 30, 30, 30);
    if (content) {
        content->setParent(contentBox);
        contentLayout->addWidget(content);
    }

    auto* actionRow = new QWidget(this);
    actionRow->setObjectName(QStringLiteral("dialogActions"));
    auto* actionLayout = new QHBoxLayout(actionRow);
    actionLayout->setContentsMargins(10, 10, 10, 10);
    actionLayout->addStretch(1);
    for (QWidget* action : actions) {
        action->setParent(actionRow);
        actionLayout->addWidget(action);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    layout->addWidget(contentBox, 1);
    layout->addWidget(actionRow);
}

QString DialogFrameWidget::title() const {
    return _title->text();
}

bool DialogFrameWidget::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        fitContentToWindow();
    return QWidget::event(event);
}

void DialogFrameWidget::fitContentToWindow() {
    if (_content && window() != this)
        _content->setFixedWidth(static_cast<int>(window()->width() * kContentShareOfWindow));
}

void DialogFrameWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath whole;
    whole.addRoundedRect(QRectF(rect()), kDialogRadius, kDialogRadius);
    painter.fillPath(whole, _tone == Tone::warning ? CustomTheme::orange : CustomTheme::white);
    // The title band: light grey, red in a warning, its upper corners rounded with the dialog's.
    const QWidget* band = findChild<QWidget*>(QStringLiteral("dialogTitleBand"));
    if (band) {
        QPainterPath bandPath;
        bandPath.addRect(QRectF(band->geometry()));
        painter.fillPath(bandPath.intersected(whole),
                         _tone == Tone::warning ? CustomTheme::red : CustomTheme::background);
    }
}

} // namespace quorvel
