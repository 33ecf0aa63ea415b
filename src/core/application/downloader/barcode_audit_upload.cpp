// The upload of the stamps made on this device (BarcodeAuditDownloader::upload).

#include "core/application/downloader/downloaders.h"

#include "core/application/http_client/api_errors.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/zone_rule.h"
#include "core/platform/type_name.h"

namespace quorvel {

namespace {

std::string textOf(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : std::string("null");
}

// The body of the server's refusal of a stamp, when it is a JSON object. A failure without an answer, a
// time-out or a 599 says nothing of the stamp and has none: the stamp just waits for the next upload.
std::optional<std::string> refusalBody(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError& error) {
        // A 401 refuses the session, not the stamp: the stamp waits for the next login.
        if (error.status() != 0 && error.status() != 599 && error.status() != 401 &&
            error.body().starts_with('{')) {
            return error.body();
        }
    } catch (...) {
    }
    return std::nullopt;
}

// The refusal's "status" and "detail"; throws when they are not an integer and a text.
struct Refusal {
    std::optional<std::int64_t> code;
    std::optional<std::string> detail;

    static Refusal read(const std::string& body) {
        const Json answer = json::parse(body);
        if (!answer.is_object()) {
            throw JsonReadError("the refusal is " + json::kindName(answer) + ", not an object");
        }
        const JsonReader in(answer, "refusal");
        return {in.optionalInteger("status"), in.optionalText("detail")};
    }
};

} // namespace

QCoro::Task<std::int64_t> BarcodeAuditDownloader::upload() {
    // A running upload keeps its downloader alive.
    auto self = shared_from_this();
    log::i("Starting BarcodeAudit upload process...");
    const std::vector<BarcodeAudit> waiting = co_await _localStamps->findNotSynchronized();
    log::i("Found " + std::to_string(waiting.size()) + " BarcodeAudits to synchronize");
    if (waiting.empty()) {
        _status = 0;
        log::i("No BarcodeAudits to synchronize");
    } else {
        _status = static_cast<std::int64_t>(waiting.size());
        for (const BarcodeAudit& stamp : waiting) {
            co_await uploadOne(stamp);
        }
        log::i("Completed processing all BarcodeAudits");
    }
    log::i("Upload process finished with status: " + std::to_string(_status));
    co_return _status;
}

QCoro::Task<> BarcodeAuditDownloader::uploadOne(BarcodeAudit stamp) {
    log::i("Processing BarcodeAudit: " + stamp.id);
    log::i("   - Status: " + textOf(stamp.status));
    log::i("   - Type: " + textOf(stamp.type));
    log::i("   - ZoneRule: " + (stamp.zoneRule ? stamp.zoneRule->id : std::string("null")));
    log::i("   - Ticket: " + (stamp.ticket ? stamp.ticket->id : std::string("null")));
    try {
        log::i("JSON payload size: " + std::to_string(stamp.toJson().dump().size()) + " characters");
    } catch (const std::exception& error) {
        // Such a stamp cannot be posted either; it stays as it is, counted as not accepted.
        log::e("Failed to serialize BarcodeAudit " + stamp.id + ": " + error.what());
        co_return;
    }

    const bool raw = stamp.status != barcode_audit_status::waiting;
    std::optional<BarcodeAudit> recorded;
    std::exception_ptr failure;
    try {
        if (!raw) {
            log::i("Calling accessControlRepository.insert() for BarcodeAudit: " + stamp.id);
            recorded = co_await _serverStamps->insert(stamp);
        } else {
            log::i("Processing BLOCKED BarcodeAudit as raw: " + stamp.id);
            log::i("   - Status: " + textOf(stamp.status));
            recorded = co_await _serverStamps->insertRaw(stamp);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (recorded) {
        co_await onAccepted(std::move(stamp), *recorded, raw);
    } else {
        co_await onNotAccepted(std::move(stamp), failure, raw);
    }
}

QCoro::Task<> BarcodeAuditDownloader::onAccepted(BarcodeAudit stamp, const BarcodeAudit& recorded, bool raw) {
    if (!raw) {
        log::i("API call successful for BarcodeAudit: " + stamp.id);
        log::i("   - Server returned ID: " + recorded.id);
        // Accepted is sent, whatever the count: posting it again would only make a second record.
        stamp.id = recorded.id;
        stamp.status = barcode_audit_status::sent;
        stamp.nbPostHttp = stamp.nbPostHttp.value_or(0) + 1;
        log::i("Updating local BarcodeAudit:");
        log::i("   - New status: " + textOf(stamp.status));
        log::i("   - HTTP post count: " + textOf(stamp.nbPostHttp));
        log::i("Saving updated BarcodeAudit to local database");
    } else {
        log::i("Raw upload successful for blocked BarcodeAudit: " + stamp.id);
        log::i("   - Server returned ID: " + recorded.id);
        stamp.id = recorded.id;
        stamp.status = barcode_audit_status::sentRaw;
        log::i("Updating blocked BarcodeAudit status to: " + textOf(stamp.status));
    }
    // A stamp whose new state is not saved is still waiting here; the server answers its next post with
    // a 409.
    if (co_await saveState(std::move(stamp))) {
        --_status;
    }
}

QCoro::Task<> BarcodeAuditDownloader::onNotAccepted(BarcodeAudit stamp, std::exception_ptr failure,
                                                    bool raw) {
    if (!raw) {
        log::e("API call FAILED for BarcodeAudit: " + stamp.id);
        log::e("   - Error details: " + errorText(failure));
        log::e("   - Error type: " + errorTypeName(failure));
    } else {
        log::e("BarcodeAuditDownload upload Error : " + errorText(failure) + " ");
    }
    if (const std::optional<std::string> body = refusalBody(failure)) {
        std::optional<Refusal> refusal;
        try {
            refusal = Refusal::read(*body);
        } catch (const std::exception& error) {
            log::e(std::string(raw ? "BarcodeAuditDownload - Error on save upload RAW error : "
                                   : "BarcodeAuditDownload - Error on save upload error : ") +
                   error.what());
        }
        if (refusal) {
            // The raw endpoint's refusals do not count as attempts.
            stamp.nbPostHttp = raw ? stamp.nbPostHttp.value_or(1) : stamp.nbPostHttp.value_or(0) + 1;
            stamp.lastCodeHttp = refusal->code;
            stamp.lastErrorHttp = refusal->detail;
            if (*stamp.nbPostHttp > maxRefusals) {
                stamp.status = barcode_audit_status::blocked;
                log::e(std::string(raw ? "BarcodeAuditDownload upload RAW Error barcode audit Blocked : "
                                       : "BarcodeAuditDownload upload Error barcode audit Blocked : ") +
                       stamp.toJson().dump());
            }
            co_await saveState(std::move(stamp));
        }
    }
    notifyListeners();
}

QCoro::Task<bool> BarcodeAuditDownloader::saveState(BarcodeAudit stamp) {
    const std::string id = stamp.id;
    try {
        co_await _localStamps->saveUploadState(std::move(stamp));
        co_return true;
    } catch (const std::exception& error) {
        log::e("BarcodeAuditDownload - Error on save upload state of BarcodeAudit " + id + " : " +
               error.what());
    }
    co_return false;
}

void BarcodeAuditDownloader::notifyListeners() const {
    for (const auto& listener : _listeners) {
        listener();
    }
}

} // namespace quorvel
