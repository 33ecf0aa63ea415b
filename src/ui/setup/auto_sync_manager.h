#pragma once

#include <QVariantMap>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace quorvel {

class SettingsManager;

// The "Reload for today" button of the menu and the résumé: shown only while the easy reload is enabled and
// the download is not by show; otherwise it takes no space at all. A tap puts the download of the current
// day over the current screen. Whether it shows comes from its holder's settings; the day, from the window's
// clock at the tap.
class AutoSyncManager : public QWidget {
    Q_OBJECT
public:
    explicit AutoSyncManager(const std::shared_ptr<SettingsManager>& settings, QWidget* parent = nullptr);

    // The route arguments of the day holding `nowMicros`: its first and its last second, local time.
    static QVariantMap todayBounds(std::int64_t nowMicros);

private:
    void _navigateToTodayDownload();
};

} // namespace quorvel
