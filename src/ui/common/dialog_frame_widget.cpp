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
constexpr int kTitleInset = 20;
constexpr int kContentInset = 30;
constexpr int kActionInset = 10;
} // namespace

DialogFrameWidget::DialogFrameWidget(QList<QWidget*> actions, const QString& title, QWidget* content,
                                     Tone tone, QWidget* parent)
    : QWidget(parent), _tone(tone), _band(new QWidget(this)), _title(new QLabel(title)), _content(content) {
    setObjectName(QStringLiteral("dialogFrame"));

    _band->setObjectName(QStringLiteral("dialogTitleBand"));
    auto* bandLayout = new QHBoxLayout(_band);
    bandLayout->setContentsMargins(kTitleInset, kTitleInset, kTitleInset, kTitleInset);
    _title->setObjectName(QStringLiteral("dialogTitle"));
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    const QColor titleColor = tone == Tone::warning ? CustomTheme::white : CustomTheme::textDark;
    _title->setStyleSheet(
        QStringLiteral("font-size: 25px; font-weight: bold; color: %1; background: transparent;")
            .arg(titleColor.name()));
    bandLayout->addWidget(_title);

    auto* contentBox = new QWidget(this);
    contentBox->setObjectName(QStringLiteral("dialogContent"));
    auto* contentLayout = new QVBoxLayout(contentBox);
    contentLayout->setContentsMargins(kContentInset, kContentInset, kContentInset, kContentInset);
    if (content) {
        content->setParent(contentBox);
        contentLayout->addWidget(content, 0, Qt::AlignHCenter);
    }

    auto* actionRow = new QWidget(this);
    actionRow->setObjectName(QStringLiteral("dialogActions"));
    auto* actionLayout = new QHBoxLayout(actionRow);
    actionLayout->setContentsMargins(kActionInset, kActionInset, kActionInset, kActionInset);
    actionLayout->addStretch(1);
    for (QWidget* action : actions) {
        action->setParent(actionRow);
        actionLayout->addWidget(action);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_band);
    layout->addWidget(contentBox, 1);
    layout->addWidget(actionRow);
}

QString DialogFrameWidget::title() const {
    return _title->text();
}

bool DialogFrameWidget::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        followWindow();
        fitContentToWindow();
    }
    return QWidget::event(event);
}

bool DialogFrameWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _watchedWindow && event->type() == QEvent::Resize)
        fitContentToWindow();
    return QWidget::eventFilter(watched, event);
}

void DialogFrameWidget::followWindow() {
    QWidget* top = window();
    if (top == _watchedWindow)
        return;
    if (_watchedWindow)
        _watchedWindow->removeEventFilter(this);
    _watchedWindow = top != this ? top : nullptr;
    if (_watchedWindow)
        _watchedWindow->installEventFilter(this);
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
    // The title band: light grey, red in a warning; its upper corners are the dialog's rounded ones.
    QPainterPath bandPath;
    bandPath.addRect(QRectF(_band->geometry()));
    painter.fillPath(bandPath.intersected(whole),
                     _tone == Tone::warning ? CustomTheme::red : CustomTheme::background);
}

} // namespace quorvel
