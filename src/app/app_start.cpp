#include "app/app_start.h"

#include "app/home_in_use_notice.h"
#include "app/root_services.h"
#include "app/routes.h"
#include "core/platform/log.h"
#include "core/platform/service_locator.h"
#include "infrastructure/device_info/device_info.h"
#include "infrastructure/http_client/access_control_api_client.h"
#include "infrastructure/logging/custom_printer.h"
#include "infrastructure/persistence/app_folders.h"
#include "infrastructure/persistence/home_lock.h"
#include "infrastructure/persistence/key_value/key_value_store.h"
#include "ui/common/app_version_widget.h"
#include "ui/common/keyboard_rule.h"
#include "ui/theme/custom_theme.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSysInfo>
#include <QVBoxLayout>

#include <exception>

namespace quorvel {

namespace {

QString startFailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromStdString(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Every HTTPS connection made from now on also trusts the root certificate in these bytes.
void trustInDefaultTlsConfiguration(const QByteArray& bytes) {
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(bytes, QSsl::Pem);
    if (certificates.isEmpty())
        throw std::runtime_error("No certificate in the extra root certificate asset");
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

QCoro::Task<> finishStartApplication(QPointer<QWidget> view, EnvironmentFile environment, PackageInfo package,
                                     std::function<QCoro::Task<>()> configure,
                                     std::function<void(const QString&)> onFailure) {
    std::exception_ptr failure;
    try {
        auto configuring = configure();
        co_await std::move(configuring);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        onFailure(startFailureText(failure));
        co_return;
    }
    if (!view)
        co_return;
    try {
        if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
            CustomTheme::installMainTheme(*application);
        MyApp::setTrustExtraRoot(trustInDefaultTlsConfiguration);
        // Before the root screen's window reads its keyboard: the filter installed last sees a key first, so
        // a scanner's Enter reaches the window's reader before the rule could press a button with it.
        KeyboardRule::apply();
        auto* layout = view->layout() ? view->layout() : new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new MyApp(lookUpRootServices(), lookUpWindowServices(), Routes::getRoutes(),
                                    QString::fromLatin1(Routes::fallbackRoute), view));
    } catch (...) {
        onFailure(startFailureText(std::current_exception()));
        co_return;
    }
    auto crashReporting = initSentry(std::move(environment), package);
}

// Takes the home for this process, or refuses the start when another program runs on it. The lock stays with
// the service locator, which lasts as long as the process; a start again in the same process keeps it.
bool holdHome(const std::function<void(const QString& reason)>& onFailure) {
    ServiceLocator& locator = ServiceLocator::instance();
    const QString folder = AppFolders::appSupport();
    if (const auto held = locator.find<HomeLock>(); held && held->folder() == folder && held->isHeld())
        return true;
    auto lock = std::make_shared<HomeLock>(folder);
    switch (lock->take()) {
    case HomeLock::Outcome::taken:
        locator.registerSingleton<HomeLock>(lock);
        return true;
    case HomeLock::Outcome::heldByAnother:
        tellHomeInUse();
        onFailure(QStringLiteral("another program runs on this user's folders: ") + lock->failure());
        return false;
    case HomeLock::Outcome::unavailable:
        break;
    }
    // Where no lock can be made, no program can write either: the start goes on as before the lock existed.
    log::w("The user's folders cannot be locked against a second program", lock->failure().toStdString());
    return true;
}

} // namespace

CrashReportOptions crashReportOptions(const std::string& dsn, const PackageInfo& package,
                                      const std::string& platform, const std::string& osVersion) {
    std::string version = osVersion;
    for (char& c : version) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '_' || c == '.' || c == '-';
        if (!kept)
            c = '_';
    }
    CrashReportOptions options;
    options.dsn = dsn;
    options.release = "ac-quorvel-app@" + package.version + "+" + package.buildNumber;
    options.distribution = platform + "-" + version;
    return options;
}

QCoro::Task<> initSentry(EnvironmentFile environment, PackageInfo package) {
    const std::optional<std::string> dsn = environment.value("SENTRY_DSN");
    if (!dsn || dsn->empty())
        co_return;
    const CrashReportOptions options = crashReportOptions(*dsn, package, QSysInfo::kernelType().toStdString(),
                                                          DeviceInfo::platformOsVersion());
    // The collector's address is not logged.
    log::e("Sentry initialization failed", "no crash-reporting client in this build: reports of release " +
                                               options.release + " (" + options.distribution +
                                               ") are not sent");
}

bool startApplication(QWidget* view, const QString& dataFolder, std::function<QCoro::Task<>()> configure,
                      std::function<void(const QString& reason)> onFailure) {
    CustomPrinter::install();
    // Before anything else of the home is read or written, the log files included: the printer only writes
    // what is logged, and a refused start logs nothing.
    if (!holdHome(onFailure))
        return false;
    EnvironmentFile environment;
    try {
        environment =
            EnvironmentFile::load(QDir(dataFolder).filePath(QString::fromLatin1(EnvironmentFile::kFileName)));
    } catch (const std::exception& error) {
        onFailure(QString::fromStdString(error.what()));
        return false;
    }
    const PackageInfo package = PackageInfo::fromApplication();
    setAppVersionText(QStringLiteral("v ") + QString::fromStdString(package.version));
    // A failure before the registrations first wait is a failure of this call.
    auto failed = std::make_shared<bool>(false);
    auto report = [failed, onFailure = std::move(onFailure)](const QString& reason) {
        *failed = true;
        onFailure(reason);
    };
    auto starting =
        finishStartApplication(view, std::move(environment), package, std::move(configure), report);
    return !*failed;
}

void releaseApplication(QWidget* view) {
    if (view)
        qDeleteAll(view->findChildren<MyApp*>(Qt::FindDirectChildrenOnly));
    ServiceLocator& locator = ServiceLocator::instance();
    // While the application object still exists: the client's connection thread must not outlive it.
    if (locator.isRegistered<AccessControlApiClient>())
        locator.get<AccessControlApiClient>()->close();
    if (!locator.isRegistered<KeyValueStore>())
        return;
    // Nothing may escape into the program, which goes on closing. Changes the disk refused earlier are
    // written again here; those it still refuses are lost with the process, and said so. A frozen store
    // (a restored backup in its place) keeps nothing by design.
    try {
        const auto store = locator.get<KeyValueStore>();
        if (!store->isFrozen() && !store->flush())
            log::e("Key-value changes not written at exit", "the disk refused the key-value document");
    } catch (const std::exception& error) {
        log::e("Key-value changes not written at exit", error.what());
    }
}

} // namespace quorvel
