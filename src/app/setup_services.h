#pragma once

#include "ui/setup/download_tickets_widget.h"
#include "ui/setup/downloaded_tickets_resume_widget.h"
#include "ui/setup/login_widget.h"
#include "ui/setup/tutorial_widget.h"

namespace quorvel {

// What the set-up screens from the login to the résumé use, resolved from the start-up's registrations each
// time a screen is built.
LoginWidget::Services loginServices();
TutorialWidget::Services tutorialServices();
DownloadTicketsWidget::Services downloadServices();
DownloadedTicketsResumeWidget::Services resumeServices();

} // namespace quorvel
