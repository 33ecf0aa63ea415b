#pragma once

#include "core/application/http_client/image_loader_interface.h"

#include <QNetworkAccessManager>
#include <QSslConfiguration>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkReply;
class QSslError;

namespace quorvel {

class TimerSource;

// Fetches pictures over http and https only, with a connection of its own: no token, no cookie and no header
// of the server client ever goes with them. It trusts exactly the certificates the server client trusts.
class NetworkImageLoader : public ImageLoaderInterface {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{15'000};
    static constexpr qint64 defaultMaximumBytes = 8 * 1024 * 1024;

    struct Trust {
        // The TLS configuration of the server client (its roots, verification on).
        std::function<QSslConfiguration()> configuration;
        // Judges a failed verification as the server client would (its pinned certificates).
        std::function<void(QNetworkReply*, const QList<QSslError>&)> judge;
    };

    NetworkImageLoader(Trust trust, std::shared_ptr<TimerSource> timers,
                       std::chrono::milliseconds timeout = defaultTimeout,
                       qint64 maximumBytes = defaultMaximumBytes);
    ~NetworkImageLoader() override;

    QCoro::Task<std::optional<QByteArray>> load(std::string address) override;

    // Only an http or https address with a host is fetched.
    static bool isFetchable(const QUrl& url);

private:
    Trust _trust;
    std::shared_ptr<TimerSource> _timers;
    std::chrono::milliseconds _timeout;
    qint64 _maximumBytes;
    QNetworkAccessManager _manager;
};

} // namespace quorvel
