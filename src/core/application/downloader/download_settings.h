#pragma once

#include "core/domain/value_object/date_time.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace quorvel {

class Clock;

// What the downloaders read from the settings at the start of each download.
class DownloadSettings {
public:
    virtual ~DownloadSettings() = default;
    // ACCESS_CONTROL_API_PAGE_SIZE: the number of items each request asks for.
    virtual std::int64_t accessControlApiPageSize() const = 0;
    // DOWNLOAD_ONLY_VALID_TICKETS_ENABLE: ask for the tickets and stamps of tickets still valid only.
    virtual bool downloadOnlyValidTicketsEnable() const = 0;
};

// The server's current time in UTC (the server client's date request); may fail.
using ServerDateSource = std::function<QCoro::Task<DateTime>()>;

// The services every downloader shares.
struct DownloaderServices {
    std::shared_ptr<const DownloadSettings> settings;
    ServerDateSource serverDate;
    std::shared_ptr<const Clock> clock;
};

} // namespace quorvel
