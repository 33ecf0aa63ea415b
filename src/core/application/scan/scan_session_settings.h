#pragma once

#include "core/application/scan/ticket_top_details.h"

#include <cstdint>
#include <string>

namespace quorvel {

// What the scan session reads and writes of the settings, at the moment of use.
class ScanSessionSettings {
public:
    virtual ~ScanSessionSettings() = default;
    virtual bool automaticStamp() const = 0;
    // The barcode of a ticket chosen by hand; empty for none.
    virtual std::string manualBarcodeOverride() const = 0;
    virtual void setManualBarcodeOverride(const std::string& barcode) = 0;
    // The agent's name, else the device's default agent.
    virtual std::string agent() const = 0;
    virtual std::int64_t scanManualCounter() const = 0;
    virtual void setScanManualCounter(std::int64_t counter) = 0;
    virtual bool offlineEntryValidationEnable() const = 0;
    virtual std::int64_t externalCheckLevel() const = 0;
    virtual bool surveyOnMobileEnable() const = 0;
    virtual bool surveyPhysicalReturnEnable() const = 0;
    // Days before the end of a ticket's validity from which the expiry is announced.
    virtual std::int64_t delayBeforeExpirationDateAlert() const = 0;
    // Which of the show, price and seat lines the top details show (the expiry delay is read above).
    virtual TopDetailsSettings topDetailsSettings() const = 0;
};

} // namespace quorvel
