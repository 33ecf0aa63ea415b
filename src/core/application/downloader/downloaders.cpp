/*
 * Adds today's date to a download's criteria or removes it, as the setting stands at each call.
 */
#include "core/application/downloader/downloaders.h"

namespace quorvel::valid_tickets {

Json applyFilter(std::optional<Json> criteria, const char* key, const DownloaderServices& services) {
    Json filtered = criteria && criteria->is_object() ? std::move(*criteria) : Json::object();
    if (services.settings->downloadOnlyValidTicketsEnable()) {
        filtered[key] = download_query::todayAsUtcMidnight(*services.clock);
    } else {
        // A date already in the caller's criteria would otherwise keep filtering.
        filtered.erase(key);
    }
    return filtered;
}

} // namespace quorvel::valid_tickets
