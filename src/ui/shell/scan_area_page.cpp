/*
 * Builds a frameless page that scrolls vertically inside a host widget, and lays a separate scan
 * area over the host's bottom edge. build() returns plain pointers to widgets owned by the host's
 * tree, and list rows go into the returned layout. placeScanArea() works from the sizes of the
 * moment, so it has to run again when the host is resized or the scroll bar appears or goes.
 */
#include "ui/shell/scan_area_page.h"

#include "ui/common/control_scroll_area.h"
#include "ui/shell/menu_scan_area_widget.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorvel {

ScanAreaPage ScanAreaPage::build(QWidget* host, const QString& scrollName, const QString& pageName,
                                 int margin, int spacing) {
    auto* scroll = newControlScrollArea(host);
    scroll->setObjectName(scrollName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // The keyboard focus belongs to the scan button (the reader types into it), not to the page.
    scroll->setFocusPolicy(Qt::NoFocus);

    auto* page = new QWidget;
    page->setObjectName(pageName);
    page->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    scroll->setWidget(page);

    // The host must come without a layout of its own, since Qt does not install a second one.
    auto* hostLayout = new QVBoxLayout(host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->addWidget(scroll);
    return {scroll, page, layout};
}

void ScanAreaPage::placeScanArea(MenuScanAreaWidget* area, const QWidget* host) const {
    if (!area)
        return;
    const int height = area->sizeHint().height();
    const int scrollBar = scroll->verticalScrollBar()->isVisible() ? scroll->verticalScrollBar()->width() : 0;
    // For a 400 x 800 host, a hint 120 high and a visible bar 10 wide, the area gets x 0, y 680,
    // width 390, height 120. These are host coordinates, so the area should be the host's direct
    // child.
    area->setGeometry(0, host->height() - height, host->width() - scrollBar, height);
    area->raise();
}

} // namespace quorvel
