/*
 * Builds the résumé from the services and hands it to the frame as its content; resume() needs no
 * pointer of its own but casts content() back, which gives null for another type.
 */
#include "ui/setup/downloaded_tickets_resume_screen.h"

namespace quorvel {

DownloadedTicketsResumeScreen::DownloadedTicketsResumeScreen(DownloadedTicketsResumeWidget::Services services,
                                                             QWidget* parent)
    : GlobalScreen(new DownloadedTicketsResumeWidget(std::move(services)), true, true, NavItem::gauge,
                   parent) {
    setObjectName(QStringLiteral("downloadedTicketsResumeScreen"));
}

DownloadedTicketsResumeWidget* DownloadedTicketsResumeScreen::resume() const {
    return qobject_cast<DownloadedTicketsResumeWidget*>(content());
}

} // namespace quorvel
