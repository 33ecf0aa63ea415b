/*
 * Gives the scan session its settings through the interface it expects, so that it need not know
 * the manager. Calls are forwarded to one shared manager and nothing is kept here, so two reads in
 * a row can differ if a setting changes between them.
 */
#pragma once

#include "core/application/persistence/settings_manager.h"
#include "core/application/scan/scan_session_settings.h"

#include <memory>
#include <utility>

namespace quorvel {

// The scan session's view of the settings, read at each use.
class SettingsScanSessionSettings final : public ScanSessionSettings {
public:
    explicit SettingsScanSessionSettings(std::shared_ptr<SettingsManager> settings)
        : _settings(std::move(settings)) {}

    bool automaticStamp() const override { return _settings->getAutomaticStamp(); }
    std::string manualBarcodeOverride() const override { return _settings->getManualBarcodeOverride(); }
    void setManualBarcodeOverride(const std::string& barcode) override {
        _settings->setManualBarcodeOverride(barcode);
    }
    // Called without an argument, so an empty agent name is replaced by the default agent's.
    std::string agent() const override { return _settings->getAgent(); }
    std::int64_t scanManualCounter() const override { return _settings->getScanManualCounter(); }
    // Reading and writing the counter are two separate calls, so a caller that increments it must
    // not overlap with another doing the same.
    void setScanManualCounter(std::int64_t counter) override { _settings->setScanManualCounter(counter); }
    bool offlineEntryValidationEnable() const override {
        return _settings->getOfflineEntryValidationEnable();
    }
    std::int64_t externalCheckLevel() const override { return _settings->getExternalCheckLevel(); }
    bool surveyOnMobileEnable() const override { return _settings->getSurveyOnMobileEnable(); }
    bool surveyPhysicalReturnEnable() const override { return _settings->getSurveyPhysicalReturnEnable(); }
    std::int64_t delayBeforeExpirationDateAlert() const override {
        return _settings->getDelayBeforeExpirationDateAlert();
    }
    // Returns a snapshot that later changes do not reach. The expiry alert days are not filled in
    // here: the display sets them from its own context.
    TopDetailsSettings topDetailsSettings() const override {
        TopDetailsSettings shown;
        shown.showDetails = _settings->getDisplayShowDetailsEnable();
        shown.priceDetails = _settings->getDisplayPriceDetailsEnable();
        shown.seatDetails = _settings->getDisplaySeatDetailsEnable();
        return shown;
    }

private:
    // Must not be null: the methods dereference it without a check.
    std::shared_ptr<SettingsManager> _settings;
};

} // namespace quorvel
