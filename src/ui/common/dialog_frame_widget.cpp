/*
 * Builds a dialog from three stacked parts, title band, content and action row, and fits the
 * content to the window around it. The constructor makes the layout once from a Look; after that,
 * the size watch calls fitContentToWindow(), which sets the content's width and then tells
 * subclasses through windowSizeChanged(). The frame paints its own background and the band's, so
 * the labels on top stay transparent. The focus and Escape settings are only stored here for
 * whoever opens the dialog to read.
 */
#include "ui/common/dialog_frame_widget.h"

#include "ui/common/plain_label.h"
#include "ui/common/window_size_watch.h"
#include "ui/theme/custom_theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {
constexpr int kDialogRadius = 10;
constexpr int kActionInset = 10;

DialogFrameWidget::Look lookOfTone(DialogFrameWidget::Tone tone) {
    DialogFrameWidget::Look look;
    look.tone = tone;
    return look;
}
} // namespace

DialogFrameWidget::DialogFrameWidget(QList<QWidget*> actions, const QString& title, QWidget* content,
                                     Tone tone, QWidget* parent)
    : DialogFrameWidget(std::move(actions), title, content, lookOfTone(tone), parent) {}

DialogFrameWidget::DialogFrameWidget(QList<QWidget*> actions, const QString& title, QWidget* content,
                                     const Look& look, QWidget* parent)
    : QWidget(parent), _tone(look.tone), _look(look), _band(new QWidget(this)), _title(new PlainLabel(title)),
      _content(content) {
    setObjectName(QStringLiteral("dialogFrame"));

    _band->setObjectName(QStringLiteral("dialogTitleBand"));
    auto* bandLayout = new QVBoxLayout(_band);
    bandLayout->setContentsMargins(look.titleInset, look.titleInset, look.titleInset, look.titleInset);
    bandLayout->setSpacing(6);
    _title->setObjectName(QStringLiteral("dialogTitle"));
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    // A valid colour in the look wins over the tone's.
    const QColor titleColor = look.titleColor.isValid()    ? look.titleColor
                              : look.tone == Tone::warning ? CustomTheme::white
                                                           : CustomTheme::textDark;
    _title->setStyleSheet(
        QStringLiteral("font-size: 25px; font-weight: bold; color: %1; background: transparent;")
            .arg(titleColor.name()));
    bandLayout->addWidget(_title);
    // Set only after the layout has given the label a parent: a label without one would show as a
    // window of its own.
    _title->setVisible(!(look.hideEmptyTitle && title.isEmpty()));
    if (!look.subtitle.isEmpty()) {
        auto* subtitle = new PlainLabel(look.subtitle, _band);
        subtitle->setObjectName(QStringLiteral("dialogSubtitle"));
        subtitle->setAlignment(Qt::AlignCenter);
        subtitle->setWordWrap(true);
        subtitle->setStyleSheet(QStringLiteral("font-size: 16px; color: %1; background: transparent;")
                                    .arg(CustomTheme::textDark.name()));
        bandLayout->addWidget(subtitle);
    }

    auto* contentBox = new QWidget(this);
    contentBox->setObjectName(QStringLiteral("dialogContent"));
    auto* contentLayout = new QVBoxLayout(contentBox);
    contentLayout->setContentsMargins(look.contentInset, look.contentInset, look.contentInset,
                                      look.contentInset);
    if (content) {
        content->setParent(contentBox);
        // The alignment keeps the content at its own width, centred, instead of stretching it
        // across the box.
        contentLayout->addWidget(content, 0, Qt::AlignHCenter);
    }

    auto* actionRow = new QWidget(this);
    actionRow->setObjectName(QStringLiteral("dialogActions"));
    auto* actionLayout = new QHBoxLayout(actionRow);
    actionLayout->setContentsMargins(kActionInset, kActionInset, kActionInset, kActionInset);
    // Stretches decide where the buttons stand: `end` has one before them, `centre` one before and
    // one after, and `spread` one between neighbours, so three buttons get two and a single button
    // none.
    if (look.actions != ActionsPlacement::spread)
        actionLayout->addStretch(1);
    for (qsizetype i = 0; i < actions.size(); ++i) {
        actions[i]->setParent(actionRow);
        if (look.actions == ActionsPlacement::spread && i > 0)
            actionLayout->addStretch(1);
        actionLayout->addWidget(actions[i]);
    }
    if (look.actions == ActionsPlacement::centre)
        actionLayout->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_band);
    // Only the content box has a stretch factor, so spare height goes to it and not to the band or
    // the action row.
    layout->addWidget(contentBox, 1);
    layout->addWidget(actionRow);
    // Comes last, when the content and look that fitContentToWindow() reads are in place.
    new WindowSizeWatch(this, [this] { fitContentToWindow(); });
}

void DialogFrameWidget::setWayOut(QAbstractButton* button) {
    _wayOut = button;
}

QAbstractButton* DialogFrameWidget::wayOut() const {
    return _wayOut;
}

// The named answer comes first, then the way out if it was asked for. The pointers are guarded: a
// button deleted meanwhile reads as null, and the choice falls to the next candidate, in the end
// the frame itself.
QWidget* DialogFrameWidget::firstFocus() const {
    if (_firstFocus)
        return _firstFocus;
    if (!_focusStartsOnWayOut)
        return nullptr;
    return _wayOut ? static_cast<QWidget*>(_wayOut) : const_cast<DialogFrameWidget*>(this);
}

QString DialogFrameWidget::title() const {
    return _title->text();
}

QSize DialogFrameWidget::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    // The layout's plain hint need not match the height the wrapped text takes at that width, so
    // it is asked again for the hinted width, and never goes below the minimum height.
    if (hasHeightForWidth() && hint.width() > 0)
        hint.setHeight(std::max(heightForWidth(hint.width()), minimumSizeHint().height()));
    return hint;
}

// With the default share, a window 1000 wide gives 700, fractions being cut off. With a share of 0
// and an inset of 30 it gives 1000 - 80 - 60 = 860, and 0 when the window is narrower than those
// margins.
int DialogFrameWidget::contentWidthIn(const QWidget* window) const {
    if (_look.contentShareOfWindow > 0)
        return static_cast<int>(window->width() * _look.contentShareOfWindow);
    return std::max(0, window->width() - 2 * kWindowSideMargin - 2 * _look.contentInset);
}

void DialogFrameWidget::fitContentToWindow() {
    // Not yet placed in a window, the frame is its own window, and sizing the content by it would
    // make the width depend on itself.
    if (window() == this)
        return;
    if (_content)
        _content->setFixedWidth(contentWidthIn(window()));
    // Called after the content has its new width, so an override can measure with it; it also runs
    // when there is no content.
    windowSizeChanged(window()->size());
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
    // Intersecting with the rounded outline cuts the band's upper corners to match, while its
    // lower edge stays straight.
    painter.fillPath(bandPath.intersected(whole),
                     _tone == Tone::warning ? CustomTheme::red : CustomTheme::background);
}

} // namespace quorvel
