// The release of the real application code, in this process.
#include "app/app_start.h"
#include "app/root_services.h"
#include "app/routes.h"
#include "core/application/persistence/settings_manager.h"
#include "tests/app/injection_fixture.h"
#include "ui/common/keyboard_rule.h"
#include "ui/shell/my_app.h"

#include <QFile>
#include <QPointer>
#include <QWidget>

namespace quorvel::test {
namespace {

class AppReleaseTest : public InjectionTest {
protected:
    QByteArray documentOnDisk() const {
        QFile file(documentPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(AppReleaseTest, ASettingWrittenJustBeforeTheReleaseIsOnDiskAfterIt) {
    configure();
    QWidget view;
    KeyboardRule::apply();
    QPointer<MyApp> root = new MyApp(lookUpRootServices(), lookUpWindowServices(), Routes::getRoutes(),
                                     QString::fromLatin1(Routes::fallbackRoute), &view);
    QCoreApplication::processEvents();
    ASSERT_FALSE(documentOnDisk().contains("MANUAL_SEARCH_DEFAULT_FILTER"));

    // No turn of the event loop between the change and the release: the store's own rewrite never runs.
    service<SettingsManager>()->setManualSearchDefaultFilter(3);
    releaseApplication(&view);

    EXPECT_TRUE(root.isNull()) << "the root screen is disposed";
    const QByteArray document = documentOnDisk();
    EXPECT_TRUE(document.contains("MANUAL_SEARCH_DEFAULT_FILTER\":3")) << document.toStdString();
}

TEST_F(AppReleaseTest, AReleaseBeforeTheServicesExistOnlyEmptiesTheView) {
    QWidget view;
    auto* child = new QWidget(&view);
    QPointer<QWidget> kept = child;
    releaseApplication(&view);
    releaseApplication(nullptr);
    EXPECT_FALSE(kept.isNull()) << "only the root screen is the application's to dispose";
    EXPECT_FALSE(QFile::exists(documentPath()));
}

} // namespace
} // namespace quorvel::test
