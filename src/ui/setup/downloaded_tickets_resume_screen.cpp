#include "ui/setup/downloaded_tickets_resume_screen.h"

#include "ui/setup/downloaded_tickets_resume_widget.h"

namespace quorvel {

DownloadedTicketsResumeScreen::DownloadedTicketsResumeScreen(QWidget* parent)
    : GlobalScreen(new DownloadedTicketsResumeWidget, true, true, NavItem::gauge, parent) {
    setObjectName(QStringLiteral("downloadedTicketsResumeScreen"));
}

DownloadedTicketsResumeWidget* DownloadedTicketsResumeScreen::resume() const {
    return qobject_cast<DownloadedTicketsResumeWidget*>(content());
}

} // namespace quorvel
