#pragma once

#include <QVariantMap>
#include <QWidget>

#include <cstdint>

namespace quorvel {

// The "Reload for today" button of the menu and the résumé: shown only while the easy reload is enabled and
// the download is not by show; otherwise it takes no space at all. A tap puts the download of the current
// day over the current screen.
class AutoSyncManager : public QWidget {
    Q_OBJECT
public:
    explicit AutoSyncManager(QWidget* parent = nullptr);

    // The route arguments of the day holding `nowMicros`: its first and its last second, local time.
    static QVariantMap todayBounds(std::int64_t nowMicros);

private:
    void _navigateToTodayDownload();
};

} // namespace quorvel
