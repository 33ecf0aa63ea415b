#pragma once

#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/http_client/repository/barcode_audit_repository.h"
#include "tests/support/fake_server/fake_stamp_endpoints.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace quorvel::test {

// The local stamps held in memory the way the database holds them: one row per stamp (ticket, zone rule,
// barcode, type, time stamped, device, survey option), so a stamp written back replaces its own row.
class InMemoryBarcodeAuditRepository final : public BarcodeAuditRepositoryInterface {
public:
    // Every stamp in status 0 or 3, in row order.
    QCoro::Task<std::vector<BarcodeAudit>> findNotSynchronized() override {
        std::vector<BarcodeAudit> waiting;
        for (const BarcodeAudit& row : _rows) {
            if (row.status == barcode_audit_status::waiting || row.status == barcode_audit_status::blocked) {
                waiting.push_back(row);
            }
        }
        co_return waiting;
    }

    // The rows in order, up to the limit.
    QCoro::Task<std::vector<BarcodeAudit>> find(FindArgs args) override {
        const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(0, args.limit.value_or(100)));
        std::vector<BarcodeAudit> rows(_rows.begin(), _rows.begin() + std::min(limit, _rows.size()));
        co_return rows;
    }

    // Stamps received from the server (status absent or 2) first replace the rows of their ids.
    QCoro::Task<void> insertOrUpdateAll(std::vector<BarcodeAudit> stamps) override {
        for (BarcodeAudit& stamp : stamps) {
            if (!stamp.status) {
                stamp.status = barcode_audit_status::received;
            }
            const std::string key = FakeStampEndpoints::keyOf(api::BarcodeAuditRepository::postBody(stamp));
            if (!stamp.id.empty() && stamp.status == barcode_audit_status::received) {
                removeOtherRowOf(stamp.id, key);
            }
            const auto found = _rowByKey.find(key);
            if (found != _rowByKey.end()) {
                _rows[found->second] = std::move(stamp);
            } else {
                _rowByKey.emplace(key, _rows.size());
                _rows.push_back(std::move(stamp));
            }
        }
        co_return;
    }

private:
    // Removes the row with this id unless it is the stamp's own row, which is replaced anyway.
    void removeOtherRowOf(const std::string& id, const std::string& key) {
        const auto own = _rowByKey.find(key);
        for (std::size_t i = 0; i < _rows.size(); ++i) {
            if (_rows[i].id == id && (own == _rowByKey.end() || own->second != i)) {
                _rows.erase(_rows.begin() + static_cast<std::ptrdiff_t>(i));
                reindex();
                return;
            }
        }
    }
    void reindex() {
        _rowByKey.clear();
        for (std::size_t i = 0; i < _rows.size(); ++i) {
            _rowByKey.emplace(FakeStampEndpoints::keyOf(api::BarcodeAuditRepository::postBody(_rows[i])), i);
        }
    }

    std::vector<BarcodeAudit> _rows;
    std::map<std::string, std::size_t> _rowByKey;
};

} // namespace quorvel::test
