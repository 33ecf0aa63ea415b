#pragma once

#include "ui/setup/downloaded_tickets_resume_widget.h"
#include "ui/shell/global_screen.h"

namespace quorvel {

// The screen of "/downloaded_tickets_resume": the résumé in the frame, the gauge item selected.
class DownloadedTicketsResumeScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit DownloadedTicketsResumeScreen(DownloadedTicketsResumeWidget::Services services,
                                           QWidget* parent = nullptr);

    DownloadedTicketsResumeWidget* resume() const;
};

} // namespace quorvel
