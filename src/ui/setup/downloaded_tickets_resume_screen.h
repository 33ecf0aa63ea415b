#pragma once

#include "ui/shell/global_screen.h"

namespace quorvel {

class DownloadedTicketsResumeWidget;

// The screen of "/downloaded_tickets_resume": the résumé in the frame, the gauge item selected.
class DownloadedTicketsResumeScreen : public GlobalScreen {
    Q_OBJECT
public:
    explicit DownloadedTicketsResumeScreen(QWidget* parent = nullptr);

    DownloadedTicketsResumeWidget* resume() const;
};

} // namespace quorvel
