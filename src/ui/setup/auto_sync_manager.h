#pragma once

#include <QWidget>

namespace quorvel {

// The "Reload for today" button of the menu and the résumé: shown only while the easy reload is enabled and
// the download is not by show; otherwise it takes no space at all.
class AutoSyncManager : public QWidget {
    Q_OBJECT
public:
    explicit AutoSyncManager(QWidget* parent = nullptr);
};

} // namespace quorvel
