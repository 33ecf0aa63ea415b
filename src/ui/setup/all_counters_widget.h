#pragma once

#include "ui/setup/gauge_sizes.h"

#include <QColor>
#include <QWidget>

#include <cstdint>

class QChart;
class QChartView;
class QLabel;
class QPieSeries;
class QVBoxLayout;

namespace quorvel {

class CountTicketWidget;

// The share of admitted tickets as a half ring (scanned dark, remaining light) with the total inside it, and
// the two counts below as its legend. Sized by the width its place offers.
class AllCountersWidget : public QWidget {
    Q_OBJECT
public:
    static inline const QColor scannedColour{0x0F, 0x99, 0x9A};
    static inline const QColor remainingColour{0x99, 0xD6, 0xD7};

    AllCountersWidget(std::int64_t total, std::int64_t scanned, QWidget* parent = nullptr);

    // Percentages, from 0 to 100.
    double scannedShare() const { return _scannedShare; }
    double remainingShare() const { return _remainingShare; }
    const CounterChartSizes& sizes() const { return _sizes; }
    QPieSeries* series() const { return _series; }
    QChartView* chartView() const { return _view; }

    // Scanned share = clamp(scanned / total, 0, 1) x 100, 0 without a total.
    static double scannedShareOf(std::int64_t total, std::int64_t scanned);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QChart* buildChart();
    void applySizes();

    double _scannedShare = 0;
    double _remainingShare = 0;
    CounterChartSizes _sizes;
    QWidget* _chartWindow;
    QChartView* _view = nullptr;
    QPieSeries* _series = nullptr;
    QLabel* _totalLabel;
    QLabel* _total;
};

} // namespace quorvel
