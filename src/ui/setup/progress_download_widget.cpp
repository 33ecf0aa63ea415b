/*
 * Shows how far a download has come, as a bar with its count in words beside it. The outer widget
 * owns the numbers and the label, while the track keeps no progress of its own and calls back into
 * fraction() whenever it paints. A change of progress is therefore a matter of storing the values
 * and then calling refresh(), which sets the text and asks the track to repaint.
 */
#include "ui/setup/progress_download_widget.h"

#include "ui/common/plain_label.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <utility>

namespace quorvel {

namespace {

// The bar itself: a rounded track in the border grey, filled from the left in the bar's colour.
class ProgressDownloadTrack : public QWidget {
public:
    // The callback given here reads the outer widget, which is also the parent, so the track must
    // not be moved to a parent that could outlive it.
    ProgressDownloadTrack(QColor colour, std::function<qreal()> fraction, QWidget* parent)
        : QWidget(parent), _colour(std::move(colour)), _fraction(std::move(fraction)) {
        setFixedHeight(ProgressDownloadWidget::kBarHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(60);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track(rect());
        const qreal radius = track.height() / 2;
        painter.setBrush(CustomTheme::border);
        painter.drawRoundedRect(track, radius, radius);
        // The share is asked for at paint time, so it matches the values last stored: 120 of 800
        // on a track 400 wide gives 0.15 and a fill of 60. At zero the fill is skipped and the
        // grey track stays bare.
        const qreal filled = track.width() * _fraction();
        if (filled > 0) {
            painter.setBrush(_colour);
            painter.drawRoundedRect(QRectF(track.left(), track.top(), filled, track.height()), radius,
                                    radius);
        }
    }

private:
    QColor _colour;
    std::function<qreal()> _fraction;
};

} // namespace

ProgressDownloadWidget::ProgressDownloadWidget(int current, int total, QString label, QColor colour,
                                               QWidget* parent)
    : QWidget(parent), _current(current), _total(total), _label(std::move(label)),
      _colour(std::move(colour)) {
    setObjectName(QStringLiteral("progressDownload"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    _bar = new ProgressDownloadTrack(
        _colour, [this] { return fraction(); }, this);
    _bar->setObjectName(QStringLiteral("progressDownloadBar"));
    _text = new PlainLabel(this);
    _text->setObjectName(QStringLiteral("progressDownloadText"));
    _text->setAlignment(Qt::AlignCenter);
    _text->setFixedWidth(kTextWidth);
    layout->addWidget(_bar, 1, Qt::AlignVCenter);
    layout->addWidget(_text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Comes last because refresh() uses both children without a null check.
    refresh();
}

void ProgressDownloadWidget::setProgress(int current, int total) {
    // The label passed on is the member itself, so the assignment in the longer overload is a
    // harmless self-assignment.
    setProgress(current, total, _label);
}

void ProgressDownloadWidget::setProgress(int current, int total, const QString& label) {
    // Repeated reports of the same state cost neither a new text nor a repaint.
    if (current == _current && total == _total && label == _label) {
        return;
    }
    _current = current;
    _total = total;
    _label = label;
    refresh();
}

QString ProgressDownloadWidget::text() const {
    return QStringLiteral("%1 %2 / %3").arg(_current).arg(_label).arg(_total);
}

qreal ProgressDownloadWidget::fraction() const {
    // A total of zero or less would make the division below meaningless, so the bar counts as
    // empty.
    if (_total <= 0) {
        return 0;
    }
    // The cast comes before the division, as 120 / 800 in integers would be 0. The clamp keeps 810
    // of 800 at 1, so the fill never runs past the track, and a negative count at 0.
    return std::clamp(static_cast<qreal>(_current) / _total, 0.0, 1.0);
}

void ProgressDownloadWidget::refresh() {
    _text->setText(text());
    _bar->update();
}

} // namespace quorvel
