#pragma once

#include "core/domain/model/survey.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>
#include <string>

namespace quorvel {

// One answer of a survey as a large button in the colours its configuration gives. Pressing runs the press
// action, releasing on it the release action with the option. objectName: surveyOption.
class SurveyOptionWidget : public QAbstractButton {
    Q_OBJECT
public:
    SurveyOptionWidget(SurveyOption option, std::function<void(const SurveyOption&)> onRelease,
                       std::function<void()> onPress, QWidget* parent = nullptr);

    // A colour text as hexadecimal RGB or ARGB, with or without "#"; anything else gives the fallback.
    static QColor colorOf(const std::optional<std::string>& text, const QColor& fallback);
    static int weightOf(const std::optional<std::string>& text);

    const SurveyOption& option() const { return _option; }
    QColor textColor() const { return _textColor; }
    QColor backgroundColor() const { return _backgroundColor; }
    QColor borderColor() const { return _borderColor; }
    QFont labelFont() const { return _labelFont; }

    QSize sizeHint() const override { return {160, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SurveyOption _option;
    QColor _textColor;
    QColor _backgroundColor;
    QColor _borderColor;
    QFont _labelFont;
};

} // namespace quorvel
