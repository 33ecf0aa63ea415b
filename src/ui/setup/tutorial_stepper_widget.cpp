/*
 * Lays out the tutorial steps as a column of rows, built once from the given list. Each row has a
 * marker column of fixed width on the left and the wrapped texts on the right. The connecting line
 * belongs to the row above it, so rows are stacked without spacing and the last one goes without a
 * line.
 */
#include "ui/setup/tutorial_stepper_widget.h"

#include "ui/common/plain_label.h"
#include "ui/common/svg_icon.h"
#include "ui/theme/custom_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The marker and the line are both centred in this width, which keeps them on one axis. With the
// row's spacing of 8, the texts start 48 from the left edge.
constexpr int kStepMarkerColumnWidth = 40;
constexpr int kStepMarkerSize = 28;
constexpr int kStepLineWidth = 2;
// Together with the marker this makes a row that has a line at least 28 + 50 = 78 high, however
// short its texts are.
constexpr int kStepLineHeight = 50;

// Word wrap lets a long translation grow downwards instead of widening the row. The font is set in
// pixels and the style sheet carries just the colour, so the two do not compete.
QLabel* tutorialStepText(const QString& text, int pixelSize, bool bold, const QString& name,
                         QWidget* parent) {
    auto* label = new PlainLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(CustomTheme::textDark.name()));
    return label;
}

// The index counts from 0 but the object name from 1, so the first row is tutorialStep1.
QWidget* tutorialStepRow(const StepData& step, int index, bool last, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("tutorialStep%1").arg(index + 1));

    auto* markerColumn = new QWidget(row);
    markerColumn->setFixedWidth(kStepMarkerColumnWidth);
    auto* marker = new PlainLabel(markerColumn);
    marker->setObjectName(QStringLiteral("tutorialStepMarker"));
    marker->setFixedSize(kStepMarkerSize, kStepMarkerSize);
    marker->setPixmap(svg_icon::pixmap(QStringLiteral("assets/icones/tutorial_step.svg"), kStepMarkerSize,
                                       CustomTheme::teal, row->devicePixelRatioF()));
    auto* markerLayout = new QVBoxLayout(markerColumn);
    markerLayout->setContentsMargins(0, 0, 0, 0);
    markerLayout->setSpacing(0);
    markerLayout->addWidget(marker, 0, Qt::AlignHCenter);
    if (!last) {
        auto* line = new QWidget(markerColumn);
        line->setObjectName(QStringLiteral("tutorialStepLine"));
        line->setFixedSize(kStepLineWidth, kStepLineHeight);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(CustomTheme::teal.name()));
        markerLayout->addWidget(line, 0, Qt::AlignHCenter);
    }
    // Takes up the spare height when the texts are taller than the marker column, so the marker
    // stays at the top beside the title.
    markerLayout->addStretch(1);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 2, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(tutorialStepText(step.title, 16, true, QStringLiteral("tutorialStepTitle"), row));
    texts->addWidget(
        tutorialStepText(step.description, 14, false, QStringLiteral("tutorialStepDescription"), row));
    texts->addStretch(1);

    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(markerColumn);
    layout->addLayout(texts, 1);
    return row;
}

} // namespace

// An empty list gives an empty widget. With three steps, i + 1 equals the size at i = 2, so that
// row alone is built as the last.
CustomStepperWidget::CustomStepperWidget(const QList<StepData>& steps, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tutorialStepper"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < steps.size(); ++i)
        layout->addWidget(tutorialStepRow(steps[i], i, i + 1 == steps.size(), this));
}

} // namespace quorvel
