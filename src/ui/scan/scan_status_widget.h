#pragma once

#include "core/application/scan/scan_display.h"

#include <QWidget>

class QLabel;

namespace quorvel {

class ResultIconWidget;

// The header of the result panel: a white pill with the verdict's icon, its title and the reason, as the
// scan's display decided them.
class ScanStatusWidget : public QWidget {
    Q_OBJECT
public:
    explicit ScanStatusWidget(QWidget* parent = nullptr);

    // `isBlockingSurveyActive`: the pill is a little higher while a survey waits.
    void setDisplay(const ScanStatusHeaderDisplay& header, bool isBlockingSurveyActive);
    QColor statusColor() const { return _color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ResultIconWidget* _icon;
    QLabel* _title;
    QLabel* _detail;
    QColor _color;
};

} // namespace quorvel
