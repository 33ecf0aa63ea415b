#pragma once

#include "core/application/persistence/key_value_storage_interface.h"
#include "core/application/persistence/log_settings_interface.h"
#include "core/domain/model/environment_config.h"
#include "core/domain/value_object/date_time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

// The keys of the 52 settings in the key-value store.
namespace setting_key {
inline constexpr const char* automaticStamp = "AUTOMATIC_STAMP";
inline constexpr const char* lastSearchDisplay = "LAST_SEARCH_DISPLAY";
inline constexpr const char* accessRightChoiceEnable = "ACCESS_RIGHT_CHOICE_ENABLE";
inline constexpr const char* offlineEntryValidationEnable = "OFFLINE_ENTRY_VALIDATION_ENABLE";
inline constexpr const char* delayBeforeExpirationDateAlert = "DELAY_BEFORE_EXPIRATION_DATE_ALERT";
inline constexpr const char* externalCheckLevel = "EXTERNAL_CHECK_LEVEL";
inline constexpr const char* pmpCheckLevel = "PMP_CHECK_LEVEL";
inline constexpr const char* vvtCheckLevel = "VVT_CHECK_LEVEL";
inline constexpr const char* scanAppBarType = "SCAN_APP_BAR_TYPE";
inline constexpr const char* displayShowDetailsEnable = "DISPLAY_SHOW_DETAILS_ENABLE";
inline constexpr const char* displayPriceDetailsEnable = "DISPLAY_PRICE_DETAILS_ENABLE";
inline constexpr const char* displaySeatsDetailsEnable = "DISPLAY_SEATS_DETAILS_ENABLE";
inline constexpr const char* countTicketRefundedOnGaugeEnable = "COUNT_TICKET_REFUNDED_ON_GAUGE_ENABLE";
inline constexpr const char* securityPopUpEnable = "SECURITY_POP_UP_ENABLE";
inline constexpr const char* disconnectAlertPopupEnable = "DISCONNECT_ALERT_POPUP_ENABLE";
inline constexpr const char* disconnectAlertPopupSoundType = "DISCONNECT_ALERT_POPUP_SOUND_TYPE";
inline constexpr const char* disconnectAlertPopupDelayBetweenTwoAlerts =
    "DISCONNECT_ALERT_POPUP_DELAY_BETWEEN_TWO_ALERTS";
inline constexpr const char* accessControlApiPageSize = "ACCESS_CONTROL_API_PAGE_SIZE";
inline constexpr const char* manualSearchDefaultFilter = "MANUAL_SEARCH_DEFAULT_FILTER";
inline constexpr const char* autoReloadTodayDataEnable = "AUTO_RELOAD_TODAY_DATA_ENABLE";
inline constexpr const char* downloadOnlyValidTicketsEnable = "DOWNLOAD_ONLY_VALID_TICKETS_ENABLE";
inline constexpr const char* logFileEnable = "LOG_FILE_ENABLE";
inline constexpr const char* logFileLevel = "LOG_FILE_LEVEL";
inline constexpr const char* logSentryEnable = "LOG_SENTRY_ENABLE";
inline constexpr const char* logSentryLevel = "LOG_SENTRY_LEVEL";
inline constexpr const char* logFileRetentionDays = "LOG_FILE_RETENTION_DAYS";
inline constexpr const char* synchroOnScanEnable = "SYNCHRO_ON_SCAN_ENABLE";
inline constexpr const char* scanManualCounter = "SCAN_MANUAL_COUNTER";
inline constexpr const char* useCacheForInitialDownloadEnable = "USE_CACHE_FOR_INITIAL_DOWNLOAD_ENABLE";
inline constexpr const char* allEventsSelectedEnable = "ALL_EVENTS_SELECTED_ENABLE";
inline constexpr const char* selectedPeriodStartDate = "SELECTED_PERIOD_START_DATE";
inline constexpr const char* selectedPeriodEndDate = "SELECTED_PERIOD_END_DATE";
inline constexpr const char* accessControlApiHost = "ACCESS_CONTROL_API_HOST";
inline constexpr const char* apiEnvironmentId = "API_ENVIRONMENT_ID";
inline constexpr const char* apiDomainId = "API_DOMAIN_ID";
inline constexpr const char* downloadByShowEnable = "DOWNLOAD_BY_SHOW_ENABLE";
inline constexpr const char* downloadByShowAsked = "DOWNLOAD_BY_SHOW_ASKED";
inline constexpr const char* isTicketsDownloaded = "IS_TICKETS_DOWNLOADED";
inline constexpr const char* isUserNewConnection = "IS_USER_NEW_CONNECTION";
inline constexpr const char* isTutorialAlreadySeen = "IS_TUTORIAL_ALREADY_SEEN";
inline constexpr const char* previousScreen = "PREVIOUS_SCREEN";
inline constexpr const char* manualBarcode = "MANUAL_BARCODE";
inline constexpr const char* lastManualSearchFilter = "LAST_MANUAL_SEARCH_FILTER";
inline constexpr const char* surveyPhysicalReturnEnable = "SURVEY_PHYSICAL_RETURN_ENABLE";
inline constexpr const char* surveyOnMobileEnable = "SURVEY_ON_MOBILE_ENABLE";
inline constexpr const char* freeOnMobileEnable = "FREE_ON_MOBILE_ENABLE";
inline constexpr const char* deviceAgent = "DEVICE_AGENT";
inline constexpr const char* deviceDefaultAgent = "DEVICE_DEFAULT_AGENT";
inline constexpr const char* httpXAppInfo = "HTTP_X_APP_INFO";
inline constexpr const char* scanReaderType = "SCAN_READER_TYPE";
inline constexpr const char* allowBadCertificates = "ALLOW_BAD_CERTIFICATES";
inline constexpr const char* disconnectAlertPopupLastDisplay = "DISCONNECT_ALERT_POPUP_LAST_DISPLAY";
// Not one of the 52: which account on which server made the last connection, so that the same agent
// coming back after the server ended the session finds the setup kept.
inline constexpr const char* lastConnectedAccount = "LAST_CONNECTED_ACCOUNT";
} // namespace setting_key

// The lookups of a server domain's label in the table of server environments, by environment and domain id
// and by host; the start-up wires them to that table. Without them no domain is ever found.
struct DomainLabelLookup {
    std::function<std::optional<std::string>(const std::string& environmentId, const std::string& domainId)>
        byIds;
    std::function<std::optional<std::string>(const std::string& host)> byHost;

    // The lookups in a table of server environments, which they keep alive.
    static DomainLabelLookup in(std::shared_ptr<const EnvironmentConfig> environments);
};

// The one way to read or write an application setting. No cache: each getter reads the store at the moment of
// the call and each setter writes through. A setting stored with the wrong type reads as its default, with a
// warning, rather than failing every read.
class SettingsManager final : public LogSettingsInterface {
public:
    explicit SettingsManager(std::shared_ptr<KeyValueStorageInterface> storage,
                             DomainLabelLookup domains = {});

    bool getAutomaticStamp() const;
    void setAutomaticStamp(bool value);
    bool getLastSearchDisplay() const;
    void setLastSearchDisplay(bool value);
    bool getZoneAccessRightChoiceEnable() const;
    void setZoneAccessRightChoiceEnable(bool value);
    bool getOfflineEntryValidationEnable() const;
    void setOfflineEntryValidationEnable(bool value);
    std::int64_t getDelayBeforeExpirationDateAlert() const;
    void setDelayBeforeExpirationDateAlert(std::int64_t value);
    std::int64_t getExternalCheckLevel() const;
    void setExternalCheckLevel(std::int64_t value);
    std::int64_t getPmpCheckLevel() const;
    void setPmpCheckLevel(std::int64_t value);
    std::int64_t getVvtCheckLevel() const;
    void setVvtCheckLevel(std::int64_t value);
    std::int64_t getScanAppBarType() const;
    void setScanAppBarType(std::int64_t value);
    bool getDisplayShowDetailsEnable() const;
    void setDisplayShowDetailsEnable(bool value);
    bool getDisplayPriceDetailsEnable() const;
    void setDisplayPriceDetailsEnable(bool value);
    bool getDisplaySeatDetailsEnable() const;
    void setDisplaySeatDetailsEnable(bool value);
    bool getCountTicketRefundedOnGaugeEnable() const;
    void setCountTicketRefundedOnGaugeEnable(bool value);
    bool getSecurityPopUpEnable() const;
    void setSecurityPopUpEnable(bool value);
    bool getDisconnectAlertPopupEnable() const;
    void setDisconnectAlertPopupEnable(bool value);
    std::int64_t getDisconnectAlertPopupSoundType() const;
    void setDisconnectAlertPopupSoundType(std::int64_t value);
    std::int64_t getDisconnectAlertPopupDelayBetweenTwoAlerts() const;
    void setDisconnectAlertPopupDelayBetweenTwoAlerts(std::int64_t value);
    std::int64_t getAccessControlApiPageSize() const;
    void setAccessControlApiPageSize(std::int64_t value);
    std::int64_t getManualSearchDefaultFilter() const;
    void setManualSearchDefaultFilter(std::int64_t value);
    bool getAutoReloadTodayDataEnable() const;
    void setAutoReloadTodayDataEnable(bool value);
    bool getDownloadOnlyValidTicketsEnable() const;
    void setDownloadOnlyValidTicketsEnable(bool value);
    bool getLogFileEnable() const override;
    void setLogFileEnable(bool value);
    std::int64_t getLogFileLevel() const override;
    void setLogFileLevel(std::int64_t value);
    bool getLogSentryEnable() const override;
    void setLogSentryEnable(bool value);
    std::int64_t getLogSentryLevel() const override;
    void setLogSentryLevel(std::int64_t value);
    std::int64_t getLogFileRetentionDays() const override;
    void setLogFileRetentionDays(std::int64_t value);
    bool getSynchroOnScanEnable() const;
    // Always stores true: its callers never mean anything else.
    void setSynchroOnScanEnable();
    std::int64_t getScanManualCounter() const;
    void setScanManualCounter(std::int64_t value);
    bool getUseCacheForInitialDownload() const;
    // Always stores true: its callers never mean anything else.
    void setUseCacheForInitialDownload();
    bool getAllEventsSelected() const;
    void setAllEventsSelected(bool value);
    // Local date-times; none when absent or 0. Setting none removes the key.
    std::optional<DateTime> getSelectedPeriodStartDate() const;
    void setSelectedPeriodStartDate(const std::optional<DateTime>& value);
    std::optional<DateTime> getSelectedPeriodEndDate() const;
    void setSelectedPeriodEndDate(const std::optional<DateTime>& value);
    std::string getAccessControlApiHost() const;
    void setAccessControlApiHost(const std::string& value);
    std::string getApiEnvironmentId() const;
    void setApiEnvironmentId(const std::string& value);
    std::string getApiDomainId() const;
    void setApiDomainId(const std::string& value);
    // The stored choice, or, while none is stored, defaultDownloadByShowEnable().
    bool getDownloadByShowEnable() const;
    void setDownloadByShowEnable(bool value);
    bool getDownloadByShowAsked() const;
    void setDownloadByShowAsked(bool value);
    bool getIsTicketsDownloaded() const;
    void setIsTicketsDownloaded(bool value);
    bool getIsUserNewConnection() const;
    void setIsUserNewConnection(bool value);
    bool getIsTutorialAlreadySeen() const;
    void setIsTutorialAlreadySeen(bool value);
    std::string getPreviousScreen() const;
    void setPreviousScreen(const std::string& value);
    std::string getManualBarcodeOverride() const;
    void setManualBarcodeOverride(const std::string& value);
    std::int64_t getLastManualSearchFilter() const;
    void setLastManualSearchFilter(std::int64_t value);
    bool getSurveyPhysicalReturnEnable() const;
    void setSurveyPhysicalReturnEnable(bool value);
    bool getSurveyOnMobileEnable() const;
    void setSurveyOnMobileEnable(bool value);
    bool getFreeOnMobileEnable() const;
    void setFreeOnMobileEnable(bool value);
    // The agent's name; when it is empty and withDefaultValue is true, the default agent's.
    std::string getAgent(bool withDefaultValue = true) const;
    // Cleans the name, stores it and writes it as the last field of the x-app-info text.
    void setAgent(const std::string& name);
    std::string getDefaultAgent() const;
    // Cleans the name and stores it; it becomes the x-app-info text's last field only while the agent is
    // empty.
    void setDefaultAgent(const std::string& name);
    std::string getHttpXAppInfo() const;
    void setHttpXAppInfo(const std::string& value);
    std::string getScanReaderType() const;
    void setScanReaderType(const std::string& value);
    bool getAllowBadCertificates() const;
    void setAllowBadCertificates(bool value);
    // The account and server of the last successful connection, as the login writes it; "" before any and
    // after a log-out.
    std::string getLastConnectedAccount() const;
    void setLastConnectedAccount(const std::string& value);
    // The local date-time of the last lost-connection alert; the epoch when none was shown.
    DateTime getDisconnectAlertPopupLastAlert() const;
    void setDisconnectAlertPopupLastAlert(const DateTime& value);

    // Writes the reset value of each preference and removes the chosen period.
    void resetToDefaults();
    // False for the domains whose tickets are downloaded by event, true otherwise (also when none is known).
    bool defaultDownloadByShowEnable() const;

    // Cuts a name longer than 255 UTF-16 units to 250, then keeps only A-Z, a-z, 0-9 and "_".
    static std::string cleanAgentName(const std::string& name);
    // The x-app-info text with its last "#"-separated field replaced by `agent`.
    static std::string withAgentField(const std::string& xAppInfo, const std::string& agent);

private:
    bool readBool(const char* key, bool defaultValue) const;
    std::int64_t readInt(const char* key, std::int64_t defaultValue) const;
    std::string readString(const char* key, const std::string& defaultValue) const;
    std::optional<DateTime> readDate(const char* key) const;
    void writeDate(const char* key, const std::optional<DateTime>& value);

    std::shared_ptr<KeyValueStorageInterface> _storage;
    DomainLabelLookup _domains;
};

} // namespace quorvel
