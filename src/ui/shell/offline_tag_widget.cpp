/*
 * Shows a one-line tag whose letters close up when its width falls short. The constructor settles
 * text, font and height; after that each resize runs fitText(), which measures the text at natural
 * spacing and tightens it no further than kTightestSpacing percent. Both size hints start from the
 * same natural measure, so a tightened font does not feed back into the size the tag asks for.
 */
#include "ui/shell/offline_tag_widget.h"

#include "ui/common/plain_label.h"
#include "ui/l10n/localization.h"
#include "ui/theme/custom_theme.h"

#include <QResizeEvent>

#include <algorithm>

namespace quorvel {

OfflineTagWidget::OfflineTagWidget(QWidget* parent) : PlainLabel(parent) {
    setObjectName(QStringLiteral("offlineTag"));
    setText(S::of(parent ? static_cast<QObject*>(parent) : this).unconnected());
    setAlignment(Qt::AlignCenter);
    setWordWrap(false);
    setFixedHeight(kHeight);
    QFont tagFont = font();
    tagFont.setPixelSize(7);
    tagFont.setBold(true);
    setFont(tagFont);
    setStyleSheet(QStringLiteral("color: white; background-color: %1; padding: 0px %2px;")
                      .arg(CustomTheme::red.name())
                      .arg(kPadding));
}

QFont OfflineTagWidget::naturalFont() const {
    QFont tagFont = font();
    tagFont.setLetterSpacing(QFont::PercentageSpacing, 100);
    return tagFont;
}

QSize OfflineTagWidget::sizeHint() const {
    // The text at its natural spacing, whatever spacing a narrow place gave it.
    return {QFontMetrics(naturalFont()).horizontalAdvance(text()) + 2 * kPadding + 2, kHeight};
}

QSize OfflineTagWidget::minimumSizeHint() const {
    return {sizeHint().width() * kTightestSpacing / 100, kHeight};
}

void OfflineTagWidget::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fitText();
}

void OfflineTagWidget::fitText() {
    // One line on the narrow side bar too: the letters close up rather than the word being cut.
    QFont tagFont = naturalFont();
    const int natural = QFontMetrics(tagFont).horizontalAdvance(text());
    const int room = width() - 2 * kPadding - 2;
    if (natural > room && natural > 0) {
        // With 90 px of text in a tag 60 px wide, room is 54 and the ratio 60 %, which the floor
        // raises to 70; 72 px of text would give 75.
        const qreal percent = std::max<qreal>(kTightestSpacing, 100.0 * room / natural);
        tagFont.setLetterSpacing(QFont::PercentageSpacing, percent);
    }
    // Setting a font can start another layout pass and so another resize; the same width gives the
    // same font here, which ends that round.
    if (tagFont != font())
        setFont(tagFont);
}

} // namespace quorvel
