#pragma once

#include <QString>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace quorvel {

class MenuScanAreaWidget;

// The page of the menu and of the résumé: a vertical list that scrolls, over which the scan area floats.
struct ScanAreaPage {
    QScrollArea* scroll;
    QWidget* page;
    QVBoxLayout* layout;

    // The scroll area filling `host`, its page named `pageName`, with the list's margins and spacing.
    static ScanAreaPage build(QWidget* host, const QString& scrollName, const QString& pageName, int margin,
                              int spacing);
    // Puts the scan area at the bottom of `host`, beside the vertical scroll bar, never over it.
    void placeScanArea(MenuScanAreaWidget* area, const QWidget* host) const;
};

} // namespace quorvel
