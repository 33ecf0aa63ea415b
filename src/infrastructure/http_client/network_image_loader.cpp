/*
 * Downloads one picture per call as a coroutine and gives its bytes, or none on any failure.
 * Handlers on the reply watch redirections, size and time while the coroutine is suspended; each
 * stops the transfer by aborting it, which ends the wait. The code after the wait then decides
 * from the flags, the reply's error and the HTTP status whether the bytes count.
 */
#include "infrastructure/http_client/network_image_loader.h"

#include "core/platform/timer_source.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

namespace quorvel {

namespace {

// Deletion is left to the event loop because the coroutine may be resumed from one of the reply's
// own signals, where deleting it at once would pull the object from under its caller.
struct ImageReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

} // namespace

NetworkImageLoader::NetworkImageLoader(Trust trust, std::shared_ptr<TimerSource> timers,
                                       std::chrono::milliseconds timeout, qint64 maximumBytes)
    : _trust(std::move(trust)), _timers(std::move(timers)), _timeout(timeout), _maximumBytes(maximumBytes) {
    // Nothing is kept between pictures: no cookie, no cache, no stored credentials.
    _manager.setCookieJar(nullptr);
    _manager.setCache(nullptr);
    QObject::connect(&_manager, &QNetworkAccessManager::sslErrors, &_manager,
                     [this](QNetworkReply* reply, const QList<QSslError>& errors) {
                         // Without a judge the errors stand, and Qt fails the request.
                         if (_trust.judge) {
                             _trust.judge(reply, errors);
                         }
                     });
}

NetworkImageLoader::~NetworkImageLoader() {
    const auto pending = _manager.findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : pending) {
        reply->abort();
    }
    // Calls queued by the aborts are delivered now, while the members still exist, rather than
    // after the loader is gone.
    if (!pending.isEmpty()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
}

bool NetworkImageLoader::isFetchable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

QCoro::Task<std::optional<QByteArray>> NetworkImageLoader::load(std::string address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!isFetchable(url)) {
        co_return std::nullopt;
    }
    QNetworkRequest request(url);
    if (_trust.configuration) {
        // Asked for at each load, so a change in the client's trust applies from the next picture
        // on.
        request.setSslConfiguration(_trust.configuration());
    }
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A redirection is followed only to another http(s) address, never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);

    std::unique_ptr<QNetworkReply, ImageReplyDeleter> reply(_manager.get(request));
    QNetworkReply* const raw = reply.get();
    const bool secure = url.scheme().toLower() == QStringLiteral("https");
    QObject::connect(raw, &QNetworkReply::redirected, raw, [raw, secure](const QUrl& target) {
        const bool downgrade = secure && target.scheme().toLower() != QStringLiteral("https");
        if (isFetchable(target) && !downgrade) {
            // Under the user-verified policy Qt holds the redirection until this signal is
            // emitted.
            emit raw->redirectAllowed();
        } else {
            raw->abort();
        }
    });
    // The handlers below refer to locals of this coroutine, which stay alive in its frame until
    // the reply has finished.
    QByteArray bytes;
    bool tooLarge = false;
    const qint64 cap = _maximumBytes;
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, cap, &tooLarge] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        // A declared length above the cap ends the transfer before the body is read; the running
        // count below covers a length that is absent or too small.
        if (length.isValid() && length.toLongLong() > cap) {
            tooLarge = true;
            raw->abort();
        }
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, cap, &bytes, &tooLarge] {
        bytes += raw->readAll();
        if (bytes.size() > cap) {
            tooLarge = true;
            raw->abort();
        }
    });
    bool timedOut = false;
    auto timer = _timers->createTimer();
    QObject::connect(timer.get(), &Timer::timeout, raw, [raw, &timedOut] {
        timedOut = true;
        raw->abort();
    });
    // Started once and not restarted by arriving data, so the limit covers the whole load,
    // redirections included, and a slow trickle cannot extend it.
    timer->start(_timeout, true);
    co_await qCoro(raw).waitForFinished();
    timer->stop();
    if (timedOut || tooLarge || raw->error() != QNetworkReply::NoError) {
        co_return std::nullopt;
    }
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status >= 300) {
        co_return std::nullopt;
    }
    // Takes what arrived after the last readyRead, hence the second size check; a picture of
    // exactly the cap is still accepted.
    bytes += raw->readAll();
    if (bytes.size() > cap) {
        co_return std::nullopt;
    }
    co_return bytes;
}

} // namespace quorvel
