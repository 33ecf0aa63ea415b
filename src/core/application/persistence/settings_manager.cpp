/*
 * Gives typed getters and setters over the key-value storage, without caching a value here. Reads
 * pass through readBool, readInt or readString and so through readOrDefault, which answers a value
 * of the wrong type with the default and a warning; writes go straight to the storage. Macros
 * generate the plain pairs, while the dates, the agent names and the download mode have code of
 * their own. The agent setters also keep the last field of the app info string in step, and the
 * default download mode is worked out from the stored environment, domain and host.
 */
#include "core/application/persistence/settings_manager.h"

#include "core/platform/log.h"

#include <QRegularExpression>
#include <QString>

namespace quorvel {

namespace {

// Only KeyValueTypeError is caught: any other exception of the read goes on to the caller. The bad
// value stays in the storage, so the warning comes back at each read until a setter replaces it or
// the key is removed.
template <class T, class Read> T readOrDefault(const char* key, const T& defaultValue, Read read) {
    try {
        return read();
    } catch (const KeyValueTypeError& error) {
        // A document edited by hand or restored from another version must not stop every start.
        log::w(std::string("Setting ") + key +
               " has an unexpected type, its default is used: " + error.what());
        return defaultValue;
    }
}

} // namespace

// Both callables hold their own share of the environments, so the lookup stays usable after the
// caller drops its pointer. They hand back a copy of the label alone, or none when the
// environments know no such domain.
DomainLabelLookup DomainLabelLookup::in(std::shared_ptr<const EnvironmentConfig> environments) {
    return {[environments](const std::string& environmentId, const std::string& domainId) {
                const auto domain = environments->getDomainById(environmentId, domainId);
                return domain ? std::optional<std::string>(domain->label) : std::nullopt;
            },
            [environments](const std::string& host) {
                const auto domain = environments->getDomainByHost(host);
                return domain ? std::optional<std::string>(domain->label) : std::nullopt;
            }};
}

// The storage must not be null. Either callable of the lookup may be empty:
// defaultDownloadByShowEnable tests each one before calling it.
SettingsManager::SettingsManager(std::shared_ptr<KeyValueStorageInterface> storage, DomainLabelLookup domains)
    : _storage(std::move(storage)), _domains(std::move(domains)) {}

// The default is passed twice, for two cases: the storage returns it when the key is absent,
// readOrDefault when the key holds another type.
bool SettingsManager::readBool(const char* key, bool defaultValue) const {
    return readOrDefault(key, defaultValue, [&] { return _storage->getBool(key, defaultValue); });
}

std::int64_t SettingsManager::readInt(const char* key, std::int64_t defaultValue) const {
    return readOrDefault(key, defaultValue, [&] { return _storage->getInt(key, defaultValue); });
}

std::string SettingsManager::readString(const char* key, const std::string& defaultValue) const {
    return readOrDefault(key, defaultValue, [&] { return _storage->getString(key, defaultValue); });
}

// Zero stands for no date: it is what readInt gives for an absent key or a value of another type.
// A stored epoch therefore reads as none too.
std::optional<DateTime> SettingsManager::readDate(const char* key) const {
    const std::int64_t millis = readInt(key, 0);
    if (millis == 0)
        return std::nullopt;
    // A number that fromMillis refuses with an exception counts as no date, so a damaged document
    // does not stop the caller.
    try {
        return DateTime::fromMillis(millis, false);
    } catch (const std::exception& error) {
        log::w(std::string("Setting ") + key + " holds a date out of range, it is ignored: " + error.what());
        return std::nullopt;
    }
}

// No date removes the key instead of storing a marker, which readDate then reads as zero and gives
// back as none.
void SettingsManager::writeDate(const char* key, const std::optional<DateTime>& value) {
    if (value)
        _storage->setInt(key, value->millisecondsSinceEpoch());
    else
        _storage->remove(key);
}

// `key` names a constant of setting_key. The default sits only in the getter and reading does not
// store it, so a changed default reaches just the documents where the key is absent or holds
// another type.
#define QUORVEL_BOOL_SETTING(getter, setter, key, defaultValue)                                              \
    bool SettingsManager::getter() const {                                                                   \
        return readBool(setting_key::key, defaultValue);                                                     \
    }                                                                                                        \
    void SettingsManager::setter(bool value) {                                                               \
        _storage->setBool(setting_key::key, value);                                                          \
    }

// No range is enforced in either direction: a negative or huge number is stored and read back as
// it is, so the code that uses a level, a delay or a page size cannot count on its bounds.
#define QUORVEL_INT_SETTING(getter, setter, key, defaultValue)                                               \
    std::int64_t SettingsManager::getter() const {                                                           \
        return readInt(setting_key::key, defaultValue);                                                      \
    }                                                                                                        \
    void SettingsManager::setter(std::int64_t value) {                                                       \
        _storage->setInt(setting_key::key, value);                                                           \
    }

// With an empty default, an absent key and a stored empty string look the same to the caller.
// Where the difference matters, containsKey has to be asked, as setDefaultAgent does.
#define QUORVEL_STRING_SETTING(getter, setter, key, defaultValue)                                            \
    std::string SettingsManager::getter() const {                                                            \
        return readString(setting_key::key, defaultValue);                                                   \
    }                                                                                                        \
    void SettingsManager::setter(const std::string& value) {                                                 \
        _storage->setString(setting_key::key, value);                                                        \
    }

// The constant does not always carry the getter's name: getManualBarcodeOverride reads
// manualBarcode, getAllEventsSelected reads allEventsSelectedEnable. Many of these settings are
// also given a value in resetToDefaults, so look there too when changing a default.
QUORVEL_BOOL_SETTING(getAutomaticStamp, setAutomaticStamp, automaticStamp, true)
QUORVEL_BOOL_SETTING(getLastSearchDisplay, setLastSearchDisplay, lastSearchDisplay, true)
QUORVEL_BOOL_SETTING(getZoneAccessRightChoiceEnable, setZoneAccessRightChoiceEnable, accessRightChoiceEnable,
                     false)
QUORVEL_BOOL_SETTING(getOfflineEntryValidationEnable, setOfflineEntryValidationEnable,
                     offlineEntryValidationEnable, false)
QUORVEL_INT_SETTING(getDelayBeforeExpirationDateAlert, setDelayBeforeExpirationDateAlert,
                    delayBeforeExpirationDateAlert, 0)
QUORVEL_INT_SETTING(getExternalCheckLevel, setExternalCheckLevel, externalCheckLevel, 1)
QUORVEL_INT_SETTING(getPmpCheckLevel, setPmpCheckLevel, pmpCheckLevel, 1)
QUORVEL_INT_SETTING(getVvtCheckLevel, setVvtCheckLevel, vvtCheckLevel, 0)
QUORVEL_INT_SETTING(getScanAppBarType, setScanAppBarType, scanAppBarType, 0)
QUORVEL_BOOL_SETTING(getDisplayShowDetailsEnable, setDisplayShowDetailsEnable, displayShowDetailsEnable, true)
QUORVEL_BOOL_SETTING(getDisplayPriceDetailsEnable, setDisplayPriceDetailsEnable, displayPriceDetailsEnable,
                     true)
QUORVEL_BOOL_SETTING(getDisplaySeatDetailsEnable, setDisplaySeatDetailsEnable, displaySeatsDetailsEnable,
                     true)
QUORVEL_BOOL_SETTING(getCountTicketRefundedOnGaugeEnable, setCountTicketRefundedOnGaugeEnable,
                     countTicketRefundedOnGaugeEnable, false)
QUORVEL_BOOL_SETTING(getSecurityPopUpEnable, setSecurityPopUpEnable, securityPopUpEnable, true)
QUORVEL_BOOL_SETTING(getDisconnectAlertPopupEnable, setDisconnectAlertPopupEnable, disconnectAlertPopupEnable,
                     true)
QUORVEL_INT_SETTING(getDisconnectAlertPopupSoundType, setDisconnectAlertPopupSoundType,
                    disconnectAlertPopupSoundType, 1)
QUORVEL_INT_SETTING(getDisconnectAlertPopupDelayBetweenTwoAlerts,
                    setDisconnectAlertPopupDelayBetweenTwoAlerts, disconnectAlertPopupDelayBetweenTwoAlerts,
                    30)
QUORVEL_INT_SETTING(getAccessControlApiPageSize, setAccessControlApiPageSize, accessControlApiPageSize, 200)
QUORVEL_INT_SETTING(getManualSearchDefaultFilter, setManualSearchDefaultFilter, manualSearchDefaultFilter, 0)
QUORVEL_BOOL_SETTING(getAutoReloadTodayDataEnable, setAutoReloadTodayDataEnable, autoReloadTodayDataEnable,
                     false)
QUORVEL_BOOL_SETTING(getDownloadOnlyValidTicketsEnable, setDownloadOnlyValidTicketsEnable,
                     downloadOnlyValidTicketsEnable, false)
QUORVEL_BOOL_SETTING(getLogFileEnable, setLogFileEnable, logFileEnable, true)
QUORVEL_INT_SETTING(getLogFileLevel, setLogFileLevel, logFileLevel, 0)
QUORVEL_BOOL_SETTING(getLogSentryEnable, setLogSentryEnable, logSentryEnable, true)
QUORVEL_INT_SETTING(getLogSentryLevel, setLogSentryLevel, logSentryLevel, 3)
QUORVEL_INT_SETTING(getLogFileRetentionDays, setLogFileRetentionDays, logFileRetentionDays, 30)
QUORVEL_INT_SETTING(getScanManualCounter, setScanManualCounter, scanManualCounter, 0)
QUORVEL_BOOL_SETTING(getAllEventsSelected, setAllEventsSelected, allEventsSelectedEnable, false)
QUORVEL_STRING_SETTING(getAccessControlApiHost, setAccessControlApiHost, accessControlApiHost, "")
QUORVEL_STRING_SETTING(getApiEnvironmentId, setApiEnvironmentId, apiEnvironmentId, "")
QUORVEL_STRING_SETTING(getApiDomainId, setApiDomainId, apiDomainId, "")
QUORVEL_BOOL_SETTING(getDownloadByShowAsked, setDownloadByShowAsked, downloadByShowAsked, false)
QUORVEL_BOOL_SETTING(getIsTicketsDownloaded, setIsTicketsDownloaded, isTicketsDownloaded, false)
QUORVEL_BOOL_SETTING(getIsUserNewConnection, setIsUserNewConnection, isUserNewConnection, true)
QUORVEL_BOOL_SETTING(getIsTutorialAlreadySeen, setIsTutorialAlreadySeen, isTutorialAlreadySeen, false)
QUORVEL_STRING_SETTING(getPreviousScreen, setPreviousScreen, previousScreen, "")
QUORVEL_STRING_SETTING(getManualBarcodeOverride, setManualBarcodeOverride, manualBarcode, "")
QUORVEL_INT_SETTING(getLastManualSearchFilter, setLastManualSearchFilter, lastManualSearchFilter, 0)
QUORVEL_BOOL_SETTING(getSurveyPhysicalReturnEnable, setSurveyPhysicalReturnEnable, surveyPhysicalReturnEnable,
                     false)
QUORVEL_BOOL_SETTING(getSurveyOnMobileEnable, setSurveyOnMobileEnable, surveyOnMobileEnable, true)
QUORVEL_BOOL_SETTING(getFreeOnMobileEnable, setFreeOnMobileEnable, freeOnMobileEnable, true)
QUORVEL_STRING_SETTING(getHttpXAppInfo, setHttpXAppInfo, httpXAppInfo, "")
QUORVEL_STRING_SETTING(getScanReaderType, setScanReaderType, scanReaderType, "unknown")
QUORVEL_BOOL_SETTING(getAllowBadCertificates, setAllowBadCertificates, allowBadCertificates, false)
QUORVEL_STRING_SETTING(getLastConnectedAccount, setLastConnectedAccount, lastConnectedAccount, "")

#undef QUORVEL_BOOL_SETTING
#undef QUORVEL_INT_SETTING
#undef QUORVEL_STRING_SETTING

bool SettingsManager::getSynchroOnScanEnable() const {
    return readBool(setting_key::synchroOnScanEnable, true);
}

// Takes no value because it can only switch the setting on; a false already in the document is
// still read as false until this runs.
void SettingsManager::setSynchroOnScanEnable() {
    _storage->setBool(setting_key::synchroOnScanEnable, true);
}

bool SettingsManager::getUseCacheForInitialDownload() const {
    return readBool(setting_key::useCacheForInitialDownloadEnable, true);
}

// Can only switch on, like setSynchroOnScanEnable.
void SettingsManager::setUseCacheForInitialDownload() {
    _storage->setBool(setting_key::useCacheForInitialDownloadEnable, true);
}

std::optional<DateTime> SettingsManager::getSelectedPeriodStartDate() const {
    return readDate(setting_key::selectedPeriodStartDate);
}

// The two ends of the period are stored under separate keys and neither setter compares them, so
// keeping the start before the end is up to the caller.
void SettingsManager::setSelectedPeriodStartDate(const std::optional<DateTime>& value) {
    writeDate(setting_key::selectedPeriodStartDate, value);
}

std::optional<DateTime> SettingsManager::getSelectedPeriodEndDate() const {
    return readDate(setting_key::selectedPeriodEndDate);
}

void SettingsManager::setSelectedPeriodEndDate(const std::optional<DateTime>& value) {
    writeDate(setting_key::selectedPeriodEndDate, value);
}

DateTime SettingsManager::getDisconnectAlertPopupLastAlert() const {
    // Absent, the epoch: the first alert is never held back.
    return readDate(setting_key::disconnectAlertPopupLastDisplay).value_or(DateTime::fromMillis(0, false));
}

// Storing the epoch itself also works: readDate takes the zero for none, and the getter turns none
// back into the epoch.
void SettingsManager::setDisconnectAlertPopupLastAlert(const DateTime& value) {
    _storage->setInt(setting_key::disconnectAlertPopupLastDisplay, value.millisecondsSinceEpoch());
}

// While the key is absent, the answer is worked out anew at each call and not stored, so it
// follows a change of environment, domain or host. Once setDownloadByShowEnable has stored a
// choice, that choice wins over the domain.
bool SettingsManager::getDownloadByShowEnable() const {
    if (!_storage->containsKey(setting_key::downloadByShowEnable))
        return defaultDownloadByShowEnable();
    return readBool(setting_key::downloadByShowEnable, defaultDownloadByShowEnable());
}

void SettingsManager::setDownloadByShowEnable(bool value) {
    _storage->setBool(setting_key::downloadByShowEnable, value);
}

// Without the flag, an empty result tells the caller that no agent name was chosen. With it, the
// default name steps in, which may be empty as well.
std::string SettingsManager::getAgent(bool withDefaultValue) const {
    const std::string agent = readString(setting_key::deviceAgent, "");
    if (agent.empty() && withDefaultValue)
        return getDefaultAgent();
    return agent;
}

std::string SettingsManager::getDefaultAgent() const {
    return readString(setting_key::deviceDefaultAgent, "");
}

// Keeps only ASCII letters, digits and underscores, so "Gate 2-B" becomes "Gate2B" and a name made
// of other characters becomes empty. The '#' goes too, which withAgentField relies on: a name
// holding one would be split at the next replacement.
std::string SettingsManager::cleanAgentName(const std::string& name) {
    QString text = QString::fromStdString(name);
    // Lengths count UTF-16 units, before the cleaning: a name of 255 letters stays whole, one of
    // 300 comes out with 250.
    if (text.size() > 255)
        text = text.left(250) + QStringLiteral(" ...");
    static const QRegularExpression nonWord(QStringLiteral("[^A-Za-z0-9_]+"));
    text.remove(nonWord);
    return text.toStdString();
}

// The agent is whatever follows the last '#': "a#b#old" with "new" gives "a#b#new". A text without
// any '#' is replaced whole by the agent.
std::string SettingsManager::withAgentField(const std::string& xAppInfo, const std::string& agent) {
    const auto lastSeparator = xAppInfo.rfind('#');
    if (lastSeparator == std::string::npos)
        return agent;
    return xAppInfo.substr(0, lastSeparator + 1) + agent;
}

// An empty name, or one that cleaning empties, is still stored, which marks the agent as given up
// in favour of the default one. The app info then carries the default name, and setDefaultAgent
// will keep it up to date.
void SettingsManager::setAgent(const std::string& name) {
    const std::string agent = cleanAgentName(name);
    _storage->setString(setting_key::deviceAgent, agent);
    const std::string field = agent.empty() ? getDefaultAgent() : agent;
    setHttpXAppInfo(withAgentField(getHttpXAppInfo(), field));
}

// The app info changes only when the default name is the one in use. The "-" given as fallback
// below is there because it is not empty: an agent value of the wrong type then does not pass for
// an empty name.
void SettingsManager::setDefaultAgent(const std::string& name) {
    const std::string agent = cleanAgentName(name);
    _storage->setString(setting_key::deviceDefaultAgent, agent);
    // Only an agent name that is stored and empty gives way to the default one; an absent key does not.
    if (_storage->containsKey(setting_key::deviceAgent) && readString(setting_key::deviceAgent, "-").empty())
        setHttpXAppInfo(withAgentField(getHttpXAppInfo(), agent));
}

// Must not call getDownloadByShowEnable, which calls this one for its default.
bool SettingsManager::defaultDownloadByShowEnable() const {
    const std::string environmentId = getApiEnvironmentId();
    const std::string domainId = getApiDomainId();
    std::optional<std::string> label;
    // The ids are tried first and need both parts; with an environment but no domain, the search
    // goes straight to the host. The host also serves when the ids match no domain, so label stays
    // empty only if both ways fail.
    if (!environmentId.empty() && !domainId.empty() && _domains.byIds)
        label = _domains.byIds(environmentId, domainId);
    if (!label && _domains.byHost)
        label = _domains.byHost(getAccessControlApiHost());
    // These domains download by event; every other, and an unknown one, by show.
    return !(label == "KORVA" || label == "TALIS");
}

// Writes values instead of removing keys, so these settings are then stored and no longer follow
// the getters' defaults. Settings not named here keep their value, among them the host, the
// environment and domain ids, the agent names, the app info and the download mode.
void SettingsManager::resetToDefaults() {
    setAutomaticStamp(true);
    setLastSearchDisplay(true);
    setZoneAccessRightChoiceEnable(false);
    setOfflineEntryValidationEnable(false);
    setDelayBeforeExpirationDateAlert(0);
    setExternalCheckLevel(1);
    setPmpCheckLevel(1);
    setVvtCheckLevel(0);
    setScanAppBarType(0);
    setDisplayShowDetailsEnable(true);
    setDisplayPriceDetailsEnable(true);
    setDisplaySeatDetailsEnable(true);
    setCountTicketRefundedOnGaugeEnable(false);
    setSecurityPopUpEnable(true);
    setDisconnectAlertPopupEnable(true);
    setDisconnectAlertPopupSoundType(1);
    setDisconnectAlertPopupDelayBetweenTwoAlerts(30);
    setAccessControlApiPageSize(200);
    setManualSearchDefaultFilter(0);
    setAutoReloadTodayDataEnable(true);
    setDownloadOnlyValidTicketsEnable(false);
    setLogFileEnable(true);
    setLogFileLevel(0);
    setLogSentryEnable(true);
    setLogSentryLevel(3);
    setLogFileRetentionDays(30);
    setSynchroOnScanEnable();
    setScanManualCounter(0);
    setUseCacheForInitialDownload();
    setAllEventsSelected(false);
    // The two dates are the exception: none removes their keys, and no period is selected any
    // more.
    setSelectedPeriodStartDate(std::nullopt);
    setSelectedPeriodEndDate(std::nullopt);
}

} // namespace quorvel
