#include "ui/scan/scan_survey_column.h"

#include "core/application/scan/scan_session.h"
#include "ui/scan/survey_choice_widget.h"
#include "ui/scan/survey_log_widget.h"
#include "ui/theme/custom_theme.h"

#include <QApplication>
#include <QLayoutItem>
#include <QPalette>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int surveyLogHeight = 250;

} // namespace

ScanSurveyColumn::ScanSurveyColumn(ScanSession& session, OnAnswer onAnswer, QWidget* parent)
    : QWidget(parent), _session(session), _onAnswer(std::move(onAnswer)) {
    setObjectName(QStringLiteral("scanSurveyColumn"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
}

QWidget* ScanSurveyColumn::newPanel(ScanSession& session, OnAnswer onAnswer, QWidget* parent) {
    return new SurveyChoiceWidget(
        session.displayedSurveyZoneList(), std::move(onAnswer), [&session] { session.onSurveyOptionTouch(); },
        session.isSurveyHighlighted(), parent);
}

void ScanSurveyColumn::refresh() {
    const bool highlighted = _session.isSurveyHighlighted();
    const auto pending = _session.pendingSurveyLogEntry();
    const auto key = std::make_tuple(_session.surveyViewsVersion(), highlighted, pending.has_value());
    if (_built == key) {
        return;
    }
    _built = key;
    QPalette colours = palette();
    colours.setColor(QPalette::Window, highlighted ? CustomTheme::white : CustomTheme::hintGrey);
    setPalette(colours);
    // The focus on an answer of the old panel waits here (no Tab stop) rather than go on to the next control
    // of the window, the side bar's say; the screen gives it to the scan field.
    if (isAncestorOf(QApplication::focusWidget())) {
        setFocus(Qt::OtherFocusReason);
    }
    // Later, not now: the answer that asked for this redraw may still be running in the old panel.
    auto* column = static_cast<QVBoxLayout*>(layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    column->addWidget(newPanel(_session, _onAnswer, this));
    auto* log = new SurveyLogWidget(_session.surveyLogEntries(), pending, this);
    log->setFixedHeight(surveyLogHeight);
    column->addWidget(log);
    column->addStretch(1);
}

} // namespace quorvel
