#pragma once

#include "ui/setup/download_tickets_widget.h"
#include "ui/shell/global_screen.h"

#include <QVariantMap>

namespace quorvel {

// The screen of "/download_tickets": the arguments "start" and "end" (local date-times, each optional) give
// the first and last day of the period.
class DownloadTicketsScreen : public GlobalScreen {
    Q_OBJECT
public:
    DownloadTicketsScreen(DownloadTicketsWidget::Services services, const QVariantMap& arguments,
                          QWidget* parent = nullptr);

    DownloadTicketsWidget* downloadWidget() const { return _widget; }

private:
    explicit DownloadTicketsScreen(DownloadTicketsWidget* widget, QWidget* parent);

    DownloadTicketsWidget* _widget;
};

} // namespace quorvel
