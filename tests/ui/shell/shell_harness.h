/*
 * Sets up the services that the framed screens and their bars look up, and a window to show those
 * screens in. Network, sound and vibration are replaced by classes the test controls or reads
 * back, while settings, users and tokens use the key-value classes over a file in a temporary
 * folder. The constructor resets the global service locator, registers the services and then
 * builds the window, and the destructor undoes this, so only one harness may live at a time. A
 * test stores its state first, then opens a route, then acts.
 */
#pragma once

#include "core/application/downloader/downloaders.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/service/network_connection_manager.h"
#include "core/application/service/synchronization_manager.h"
#include "core/platform/service_locator.h"
#include "infrastructure/persistence/key_value/key_value_repositories.h"
#include "infrastructure/persistence/key_value/key_value_storage.h"
#include "infrastructure/persistence/key_value/key_value_store.h"
#include "infrastructure/persistence/key_value/synchronization_repositories.h"
#include "tests/support/run_task.h"
#include "tests/support/screen_harness.h"
#include "tests/support/virtual_time.h"
#include "tests/ui/setup/gauge_stand_ins.h"
#include "ui/shell/alert_sound_player.h"
#include "ui/shell/global_screen.h"
#include "ui/shell/navigator.h"
#include "ui/shell/vibration.h"

#include <QDir>
#include <QFutureInterface>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <qcoro/qcorofuture.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel::test {

// The server's health answer, set by the test.
class SwitchableApiClient final : public AccessControlApiClientInterface {
public:
    // Read at each testConnection(). Changing it alone announces nothing, which is why setOnline()
    // also runs a check.
    bool online = true;

    // A different exception type from the requests below: asking for the address is a mistake in
    // the test, not a server out of reach.
    ApiAddress address() const override { throw std::logic_error("not used"); }
    // Not a coroutine, so it throws at the call itself and not when a task is awaited. Requests
    // fail this way even while `online` is true, as that flag only answers the health check.
    QCoro::Task<HttpAnswer> get(std::string, QueryParameters) override {
        throw std::runtime_error("offline");
    }
    QCoro::Task<HttpAnswer> post(std::string, std::string, QueryParameters) override {
        throw std::runtime_error("offline");
    }
    QCoro::Task<Json> connect(std::string, std::string) override { throw std::runtime_error("offline"); }
    QCoro::Task<Json> refreshToken() override { throw std::runtime_error("offline"); }
    QCoro::Task<bool> reconnect() override { co_return false; }
    QCoro::Task<bool> testConnection() override { co_return online; }
    QCoro::Task<DateTime> fetchServerDateUtc() override { co_return DateTime(); }
    void forgetToken() override {}
    std::uint64_t currentSession() const override { return 0; }
};

// Records what the bars ask of the sound: "source:<asset>" and "play:<asset>".
class RecordingSoundPlayer final : public AlertSoundPlayer {
public:
    // `fails` is asked at each play: the window's player is made before the test says.
    RecordingSoundPlayer(std::shared_ptr<std::vector<std::string>> record, std::function<bool()> fails)
        : _record(std::move(record)), _fails(std::move(fails)) {}
    // For a player whose outcome is known when it is made: the flag is copied and gives the same
    // answer at each play.
    RecordingSoundPlayer(std::shared_ptr<std::vector<std::string>> record, bool fails)
        : RecordingSoundPlayer(std::move(record), [fails] { return fails; }) {}
    void setSource(const QString& assetPath) override {
        _source = assetPath.toStdString();
        _record->push_back("source:" + _source);
    }
    // Throws before recording, so a failed play leaves its "source:" entry without a "play:" entry
    // after it.
    void play() override {
        if (_fails())
            throw std::runtime_error("no audio device");
        _record->push_back("play:" + _source);
    }

private:
    // Shared with the test, so the record outlives the player and several players can write to the
    // same one in order.
    std::shared_ptr<std::vector<std::string>> _record;
    std::function<bool()> _fails;
    std::string _source;
};

// A vibrator as the test wants it, recording its pulses with the virtual time they came at.
class RecordingVibration final : public Vibration {
public:
    bool vibrator = false;
    bool custom = false;
    // Must be set before the plain vibrate() is called, which reads it without a check;
    // ShellHarness does so before registering the vibrator.
    std::shared_ptr<VirtualTime> time;
    std::vector<std::string> calls;

    QCoro::Task<bool> hasVibrator() override { co_return vibrator; }
    QCoro::Task<bool> hasCustomVibrationsSupport() override { co_return custom; }
    // Writes the call as one line that a test can compare: steps 0 and 200 at amplitude 128 give
    // "pattern 0 200 @128".
    void vibrate(const std::vector<int>& pattern, int amplitude) override {
        std::string text = "pattern";
        for (int step : pattern)
            text += " " + std::to_string(step);
        calls.push_back(text + " @" + std::to_string(amplitude));
    }
    // The time is recorded in milliseconds, from a clock that counts microseconds.
    void vibrate() override { calls.push_back("pulse at " + std::to_string(time->nowMicros() / 1000)); }
};

// A user store whose answer waits until the test releases it.
class HeldUserRepository final : public UserRepositoryInterface {
public:
    // Started but not finished: this is the state in which an awaiting caller is suspended.
    explicit HeldUserRepository(std::optional<User> user) : _user(std::move(user)) {
        _answer.reportStarted();
    }
    // The argument is ignored. Callers share one answer, so release() lets them all go on, and a
    // call made after it does not wait. The user is read after the wait, so the repository must
    // still exist when the answer comes.
    QCoro::Task<std::optional<User>> findOne(std::string) override {
        auto answer = _answer.future();
        co_await answer;
        co_return _user;
    }
    // Works once: the answer cannot be made pending again, so a test that needs another wait makes
    // another repository.
    void release() { _answer.reportFinished(); }

private:
    std::optional<User> _user;
    QFutureInterface<void> _answer;
};

// Settings reads by key, in order, to check which settings a screen asks and when.
class RecordingStorage final : public KeyValueStorageInterface {
public:
    explicit RecordingStorage(std::shared_ptr<KeyValueStorageInterface> inner) : _inner(std::move(inner)) {}
    // Mutable because the getters that add to it are const. A key read twice is listed twice.
    mutable std::vector<std::string> reads;

    // Passed on without being recorded: only the reading of a value counts, not the question
    // whether it is there.
    bool containsKey(const std::string& key) const override { return _inner->containsKey(key); }
    std::string getString(const std::string& key, const std::string& fallback) const override {
        reads.push_back(key);
        return _inner->getString(key, fallback);
    }
    std::int64_t getInt(const std::string& key, std::int64_t fallback) const override {
        reads.push_back(key);
        return _inner->getInt(key, fallback);
    }
    bool getBool(const std::string& key, bool fallback) const override {
        reads.push_back(key);
        return _inner->getBool(key, fallback);
    }
    // Writes go through unrecorded, so a test that stores settings does not disturb the list of
    // reads.
    void setString(const std::string& key, const std::string& value) override {
        _inner->setString(key, value);
    }
    void setInt(const std::string& key, std::int64_t value) override { _inner->setInt(key, value); }
    void setBool(const std::string& key, bool value) override { _inner->setBool(key, value); }
    void remove(const std::string& key) override { _inner->remove(key); }

private:
    std::shared_ptr<KeyValueStorageInterface> _inner;
};

// Builds the same user at each call, so a test can remove with it what storeUser() inserted.
inline User storedAgent() {
    return User::fromJson(
        Json{{"login", "agent@venue.test"}, {"id", "/api/users/7"}, {"roles", {"ROLE_SCAN"}}});
}

// The services the frame and its bars look up, over a key-value document in a fresh folder, virtual time,
// a server whose health the test switches, and a sound player and vibrator that record; and a window whose
// navigator knows a few framed routes.
class ShellHarness : public ScreenHarness {
public:
    explicit ShellHarness(const char* language = "en") {
        useLanguage(QString::fromLatin1(language));
        ServiceLocator& locator = ServiceLocator::instance();
        // The locator is global, so whatever an earlier test registered is dropped before anything
        // is added.
        locator.reset();
        // One object serves as both timer source and clock, so advancing it moves due timers and
        // the current time together.
        locator.registerSingleton<TimerSource>(time);
        locator.registerSingleton<Clock>(time);
        // Only settings pass through the recording layer. The user, token and gate repositories
        // work on the store directly, so their reads do not appear in `reads`.
        storage = std::make_shared<RecordingStorage>(std::make_shared<KeyValueStorage>(store));
        settings = std::make_shared<SettingsManager>(storage);
        locator.registerSingleton<SettingsManager>(settings);
        locator.registerSingleton<UserRepositoryInterface>(users, "keyValue");
        locator.registerSingleton<TokenRepositoryInterface>(
            std::make_shared<key_value::TokenRepository>(store), "keyValue");
        locator.registerSingleton<GateRepositoryInterface>(std::make_shared<key_value::GateRepository>(store),
                                                           "keyValue");
        // What the gauge of the gauge dialog counts.
        locator.registerSingleton<ZoneRepositoryInterface>(std::make_shared<key_value::ZoneRepository>(store),
                                                           "keyValue");
        locator.registerSingleton<TicketRepositoryInterface>(std::make_shared<FixedTicketCounts>(4),
                                                             "database");
        locator.registerSingleton<NetworkConnectionManager>(network);
        // A factory, so a new player can be made for each request, but all of them write to
        // `sounds`. The inner lambda reads soundFails through the harness, so no player may play
        // after the harness is gone.
        locator.registerFactory<AlertSoundPlayer>([record = sounds, this] {
            return std::make_shared<RecordingSoundPlayer>(record, [this] { return soundFails; });
        });
        vibration->time = time;
        locator.registerSingleton<Vibration>(vibration);
        // Every upload of the side bars fails (-1): no stamp store behind it.
        locator.registerFactory<SynchronizationManager>([this] {
            // Empty repositories and a null service are enough here, as the tests only need the
            // upload to fail.
            auto stamps = std::make_shared<BarcodeAuditDownloader>(
                std::make_shared<BarcodeAuditRepositoryInterface>(),
                std::make_shared<BarcodeAuditRepositoryInterface>(),
                std::make_shared<key_value::SynchronizationBarcodeAuditRepository>(store),
                DownloaderServices{nullptr, {}, time});
            return std::make_shared<SynchronizationManager>(nullptr, stamps, nullptr, nullptr, nullptr,
                                                            nullptr, time);
        });

        // Built last, because screens look up the services above as they are made. The flags are
        // the bottom bar and the enabled actions: the login route has the bar with its actions
        // off, the menu the reverse.
        buildWindow({framed("/login", true, false, NavItem::connect),
                     framed("/menu", false, true, NavItem::home),
                     framed("/downloaded_tickets_resume", true, true, NavItem::gauge),
                     framed("/settings", true, true, NavItem::none)},
                    "/menu", "testWindow");
    }

    ~ShellHarness() {
        // Dialogs are closed, and the work this queues is run, while the services are still
        // registered, since closing callbacks may use them.
        navigator->closeAllDialogs();
        settle();
        // Also drops the factories, whose lambdas hold a pointer to this harness.
        ServiceLocator::instance().reset();
        endLanguage();
        // The window goes before the services below it, as it went when it was the last member.
        window.reset();
    }

    // Shows `route` alone in a window of `size`, and lets the screen read what it reads after its first
    // frame.
    GlobalScreen* open(const QString& route, QSize size) {
        showRoute(route, size);
        return screen();
    }

    // Null when the current screen is not a framed one, such as a plain widget given to the
    // navigator by resetTo().
    GlobalScreen* screen() const { return qobject_cast<GlobalScreen*>(navigator->currentScreen()); }
    // Without a name the type alone decides. Tests rely on null for a widget that is not there.
    template <class T> T* find(const QString& name = {}) const { return findOnScreen<T>(name); }

    void storeUser() { run(users->insert(storedAgent())); }
    // Brings together what the gauge needs: a stored user, a connection that is not new, and
    // downloaded tickets. Call it before open(), so that the screen finds this state when it reads
    // it.
    void allowGauge() {
        storeUser();
        settings->setIsUserNewConnection(false);
        settings->setIsTicketsDownloaded(true);
    }

    // The order matters: the flag first, then the check that reads it, then a settle so the bars
    // have taken the new state when this returns.
    void setOnline(bool online) {
        client->online = online;
        runTask(network->checkConnection());
        settle();
    }
    // Moves virtual time only; a caller that needs the resulting events handled must settle
    // afterwards.
    void advanceMinutes(int minutes) { time->advance(std::chrono::minutes(minutes)); }

    // Waits for the task and hands back its result, so a test can use asynchronous repositories in
    // plain statements.
    template <class T> static T run(QCoro::Task<T>&& task) { return runTask(std::move(task)); }

    // Declaration order matters from here on: the store's path needs the folder, the users need
    // the store, and the network needs the client and the time. Members are destroyed in reverse,
    // so the folder is removed after the store that writes in it.
    QTemporaryDir folder;
    std::shared_ptr<VirtualTime> time = std::make_shared<VirtualTime>();
    std::shared_ptr<KeyValueStore> store =
        std::make_shared<KeyValueStore>(QDir(folder.path()).filePath("quorvel_prefs.json"));
    std::shared_ptr<RecordingStorage> storage;
    std::shared_ptr<SettingsManager> settings;
    std::shared_ptr<UserRepositoryInterface> users = std::make_shared<key_value::UserRepository>(store);
    std::shared_ptr<SwitchableApiClient> client = std::make_shared<SwitchableApiClient>();
    std::shared_ptr<NetworkConnectionManager> network =
        std::make_shared<NetworkConnectionManager>(client, time);
    std::shared_ptr<std::vector<std::string>> sounds = std::make_shared<std::vector<std::string>>();
    // Asked at each play, so a test may set it after the window and its players exist.
    bool soundFails = false;
    std::shared_ptr<RecordingVibration> vibration = std::make_shared<RecordingVibration>();

private:
    // The builder captures its arguments by value because it runs long after this call returns.
    // Each run makes a new screen whose content is a label showing the route's name.
    static Route framed(const QString& name, bool showBottomBar, bool actionsEnabled, NavItem item) {
        return {name, [=](const QVariantMap&) {
                    auto* content = new QLabel(name);
                    content->setObjectName("content");
                    return new GlobalScreen(content, showBottomBar, actionsEnabled, item);
                }};
    }
};

} // namespace quorvel::test
