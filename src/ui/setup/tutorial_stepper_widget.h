#pragma once

#include "ui/setup/tutorial_step_data.h"

#include <QList>
#include <QWidget>

namespace quorvel {

// The steps one under the other: a marker per step, joined to the next one by a teal line, with the
// step's title in bold and its description under it.
class CustomStepperWidget : public QWidget {
    Q_OBJECT
public:
    explicit CustomStepperWidget(const QList<StepData>& steps, QWidget* parent = nullptr);
};

} // namespace quorvel
