/*
 * Opens the information page through the real navigator of the shell harness and reads back what
 * its tabs show. A test first puts its user, device and host into the harness's stores, then
 * `open()` shows a fresh screen and waits for the page's `loaded` signal, `pressTab()` clicks a
 * tab, and `sections()` and `roleRows()` turn the widgets into plain lists to compare. The data
 * goes in before the page opens, since the page fills its texts from a read made on opening. Two
 * tests go round `open()`: one makes the read fail, the other holds it back until the page is
 * gone.
 */
#include "ui/shell/menu_infos_widget.h"

#include "app/menu_services.h"
#include "core/application/service/current_device_manager.h"
#include "core/config/deployment_config.h"
#include "tests/ui/shell/shell_harness.h"
#include "ui/common/breadcrumb_widget.h"
#include "ui/shell/infos_screen.h"
#include "ui/shell/menu_info_sections_widget.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// A fixed description of the running machine. Its "linux-6.1" is expected nowhere in the device
// tab's cases, so a page that showed this machine instead of the stored device would fail there.
class InfosDeviceInfo final : public DeviceInfoInterface {
public:
    const Json& deviceInfo() const override { return _info; }
    const std::string& modelName() const override { return _name; }
    const std::string& os() const override { return _os; }

private:
    // The getters return references, so the values have to be members that live as long as the
    // object.
    Json _info = Json::object();
    std::string _name = "desk-1";
    std::string _os = "linux-6.1";
};

// A store that fails its read when asked.
template <class T, class Interface> class FailingInfosRepository final : public Interface {
public:
    QCoro::Task<std::optional<T>> findOne(std::string) override {
        throw std::runtime_error("the document cannot be read");
        // Never reached, but the co_return makes the function a coroutine: the exception is kept
        // in the task and comes out where the task is awaited, not at the call itself.
        co_return std::nullopt;
    }
};

// The information page on the shell harness, with the device manager over the key-value device store (the
// server is never to be asked: its repository refuses everything), the deployment's environments and the
// program's version as the release states it.
class MenuInfosTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application version belongs to the whole process, so it is kept here and put back in
        // TearDown; otherwise later tests would run with this one.
        _versionBefore = QCoreApplication::applicationVersion();
        // The page splits the version at the plus sign: "2.8.1+20801" is shown as "2.8.1 (20801)".
        QCoreApplication::setApplicationVersion("2.8.1+20801");
        // Every domain id gets a host of its own, made from the id, so a test can pick an
        // environment by its host: "ovr_korva_staging.quorvel.invalid" leads back to
        // "ovr_korva_staging". Names under .invalid are reserved and never resolve.
        auto config = std::make_shared<DeploymentConfig>();
        for (const std::string& id : EnvironmentConfig::domainIds())
            config->hostsByDomainId[id] = id + ".quorvel.invalid";
        ServiceLocator& locator = ServiceLocator::instance();
        locator.registerSingleton<DeploymentConfig>(config);
        // The lambda reads `storedDevices` when it is called, not when it is registered. A test
        // can therefore swap the member after SetUp and the next manager made here works on the
        // new store. It holds `this`, so it must not be called once the fixture is gone.
        locator.registerFactory<CurrentDeviceManager>([this] {
            return std::make_shared<CurrentDeviceManager>(storedDevices,
                                                          std::make_shared<DeviceRepositoryInterface>(),
                                                          std::make_shared<InfosDeviceInfo>());
        });
    }
    void TearDown() override { QCoreApplication::setApplicationVersion(_versionBefore); }

    // The page of "/infos" in a window of `size`, once its read is done.
    MenuInfosWidget* open(QSize size = ShellHarness::tablet) {
        shell.window->resize(size);
        shell.window->show();
        // A new screen for each call means a new read, which lets the tests that loop over cases
        // store other data and call `open()` again on the same harness.
        shell.navigator->resetTo(new InfosScreen(infosServices()), "/infos");
        auto* page = shell.find<MenuInfosWidget>();
        // ASSERT_NE cannot be used in a function that returns a value, so a missing page is
        // reported here and the wait below is skipped for it.
        EXPECT_NE(page, nullptr);
        if (page)
            waitLoaded(page);
        return page;
    }
    // Has to be called before the event loop has run the read to its end: the signal is connected
    // only here, and one sent earlier would be missed and end in the two-second timeout.
    static void waitLoaded(MenuInfosWidget* page) {
        bool loaded = false;
        QObject::connect(page, &MenuInfosWidget::loaded, [&loaded] { loaded = true; });
        EXPECT_TRUE(QTest::qWaitFor([&loaded] { return loaded; }, 2000)) << "the page never loaded";
        ShellHarness::settle();
    }

    void storeUser(Json roles, Json extra = Json::object()) {
        // Login and username differ on purpose of the check: the page shows the username under
        // "Login" and the login under "E-mail", so mixing them up changes both texts. The id is
        // the same each time, and the loops count on a new insert taking the place of the user
        // before.
        Json record{{"login", "agent@venue.test"},
                    {"id", "/api/users/7"},
                    {"roles", roles},
                    {"username", "Ana Agent"}};
        record.update(extra);
        ShellHarness::run(shell.users->insert(User::fromJson(record)));
    }

    // Title and text of each section shown.
    static QList<QPair<QString, QString>> sections(QWidget* page) {
        QList<QPair<QString, QString>> shown;
        auto* list = page->findChild<QWidget*>("infosSections");
        // The sections come in the order of the widget tree, so comparing with an expected list
        // checks their order as well as their texts.
        for (auto* section : list->findChildren<MenuInfoSectionsWidget*>()) {
            auto* text = section->findChild<QLabel*>("menuInfoSectionText");
            shown.append({section->title(), text ? text->text() : QStringLiteral("<none>")});
        }
        return shown;
    }
    static QList<bool> roleRows(QWidget* page) {
        QList<bool> given;
        // A row without the "given" property would read as false, since an invalid QVariant
        // converts to false. The list is empty when the page shows no role rows.
        for (auto* row : page->findChild<QWidget*>("infosSections")->findChildren<QWidget*>("roleRow"))
            given.append(row->property("given").toBool());
        return given;
    }
    static void pressTab(QWidget* page, InfoTab tab) {
        // The object name carries the number of the enum value, so pressing `InfoTab::device`
        // looks for "infosTab_2". Reordering the enum changes which button is found.
        auto* button =
            page->findChild<QPushButton*>(QStringLiteral("infosTab_%1").arg(static_cast<int>(tab)));
        // A failed ASSERT leaves only this helper; the calling test goes on with the tab it had.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ShellHarness::settle();
    }

    // Must stay above `storedDevices`: members are initialised in the order of their declaration,
    // and the device repository is built from `shell.store`.
    ShellHarness shell;
    std::shared_ptr<DeviceRepositoryInterface> storedDevices =
        std::make_shared<key_value::DeviceRepository>(shell.store);

private:
    QString _versionBefore;
};

TEST_F(MenuInfosTest, OpensOnTheUserTabWithTheStoredUser) {
    storeUser({"ROLE_ADMIN"});
    MenuInfosWidget* page = open();

    EXPECT_EQ(page->currentTab(), InfoTab::user);
    const QList<QPair<QString, QString>> expected{
        {"Login", "Ana Agent"}, {"E-mail", "agent@venue.test"}, {"Authorizations", "<none>"}};
    EXPECT_EQ(sections(page), expected);
    // ROLE_ADMIN alone grants all four rights, without any of the scan roles being listed.
    EXPECT_EQ(roleRows(page), QList<bool>({true, true, true, true}));
    QStringList labels;
    for (auto* label : page->findChildren<QLabel*>("roleRowLabel"))
        labels << label->text();
    EXPECT_EQ(labels, QStringList({"Scan", "Settings", "Advanced settings", "Mark down"}));
    // Dividers stand between the rows only: four rows, three dividers.
    EXPECT_EQ(page->findChildren<QWidget*>("roleDivider").size(), 3);
}

TEST_F(MenuInfosTest, RoleRowsFollowTheUsersRoles) {
    struct Case {
        const char* name;
        Json roles;
        QList<bool> rows; // scan, settings, advanced settings, mark down
    };
    // The advanced settings role brings the plain settings right with it but neither scanning nor
    // marking down, hence false, true, true, false.
    const Case cases[] = {
        {"advanced settings only", {"ROLE_SCAN_UPDATE_ADVANCED_SETTINGS"}, {false, true, true, false}},
        {"admin", {"ROLE_ADMIN"}, {true, true, true, true}},
        {"no role", Json::array(), {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeUser(c.roles);
        MenuInfosWidget* page = open();
        EXPECT_EQ(roleRows(page), c.rows);
        // The icon says it too: green check or red cross.
        for (auto* row : page->findChildren<QWidget*>("roleRow")) {
            // The pixels are searched for a clear green or a clear red. Asking for full opacity
            // leaves out the half-transparent pixels of smoothed edges.
            const QImage icon = row->findChild<QLabel*>("roleRowIcon")->pixmap().toImage();
            bool green = false;
            bool red = false;
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x) {
                    const QColor pixel = icon.pixelColor(x, y);
                    green = green || (pixel.alpha() == 255 && pixel.green() > 150 && pixel.red() < 100);
                    red = red || (pixel.alpha() == 255 && pixel.red() > 200 && pixel.green() < 100);
                }
            // Both colours are compared, so an icon that had green and red together, or neither,
            // would fail for a given and for a refused right alike.
            EXPECT_EQ(green, row->property("given").toBool());
            EXPECT_EQ(red, !row->property("given").toBool());
        }
    }
}

TEST_F(MenuInfosTest, ApplicationTabShowsTheVersionAndTheEnvironmentOfTheStoredHost) {
    struct Case {
        const char* host;
        const char* environment;
    };
    // The host is looked up among the deployment's hosts and its domain id gives the two halves of
    // the text. A host that belongs to no environment, or an empty one, leaves both halves empty
    // and only the separator " - " remains.
    const Case cases[] = {
        {"ovr_korva_staging.quorvel.invalid", "Staging - KORVA"},
        {"ovr_global_prod.quorvel.invalid", "Production - Global"},
        {"elsewhere.invalid", " - "},
        {"", " - "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        shell.settings->setAccessControlApiHost(c.host);
        MenuInfosWidget* page = open();
        pressTab(page, InfoTab::application);
        const QList<QPair<QString, QString>> expected{{"Software version", "2.8.1 (20801)"},
                                                      {"Environment", c.environment}};
        EXPECT_EQ(sections(page), expected);
    }
}

TEST_F(MenuInfosTest, WithoutAUserOnlyTheApplicationIsFilled) {
    shell.settings->setAccessControlApiHost("ovr_talis_test.quorvel.invalid");
    // A device is stored although there is no user, to show that the device tab stays empty then:
    // neither "linux-6.1" nor "42" may appear below.
    ShellHarness::run(storedDevices->insert(Device{"/api/devices/42", "desktop", "linux-6.1"}));
    MenuInfosWidget* page = open();

    const QList<QPair<QString, QString>> user{{"Login", ""}, {"E-mail", ""}, {"Authorizations", ""}};
    EXPECT_EQ(sections(page), user);
    EXPECT_TRUE(roleRows(page).isEmpty());
    pressTab(page, InfoTab::device);
    // Empty texts, not "unknown": that word is for a user whose device is missing or not
    // registered.
    const QList<QPair<QString, QString>> device{{"OS", ""}, {"ID", ""}};
    EXPECT_EQ(sections(page), device);
    pressTab(page, InfoTab::application);
    const QList<QPair<QString, QString>> application{{"Software version", "2.8.1 (20801)"},
                                                     {"Environment", "Test - TALIS"}};
    EXPECT_EQ(sections(page), application);
}

TEST_F(MenuInfosTest, DeviceTabShowsTheStoredDeviceOrUnknown) {
    struct Case {
        const char* name;
        std::optional<Device> stored;
        QString os;
        QString id;
    };
    // The ID shown is the last part of the resource path, so "/api/devices/42" gives "42". A bare
    // "42" counts as not registered and hides the stored system too, while a registered device
    // without its third value loses only the OS text.
    const Case cases[] = {
        {"none stored", std::nullopt, "unknown", "unknown"},
        {"registered", Device{"/api/devices/42", "desktop", "windows-10.0.19045"}, "windows-10.0.19045",
         "42"},
        // Never registered: the placeholder, as nothing may be sent to the server from here.
        {"not registered", Device{"42", "desktop", "windows-10"}, "unknown", "unknown"},
        {"without serial number", Device{"/api/devices/9", "desktop", std::nullopt}, "unknown", "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeUser({"ROLE_SCAN"});
        // The cases share one store, so each puts in its own device or takes out the one that is
        // there.
        if (c.stored)
            ShellHarness::run(storedDevices->insert(*c.stored));
        else
            ShellHarness::run(storedDevices->remove(Device{}));
        MenuInfosWidget* page = open();
        pressTab(page, InfoTab::device);
        const QList<QPair<QString, QString>> expected{{"OS", c.os}, {"ID", c.id}};
        EXPECT_EQ(sections(page), expected);
    }
}

TEST_F(MenuInfosTest, LegalsShowOneTodoSectionAndNothingElse) {
    storeUser({"ROLE_SCAN"});
    MenuInfosWidget* page = open();
    pressTab(page, InfoTab::legals);

    const QList<QPair<QString, QString>> expected{{"TODO", "<none>"}};
    EXPECT_EQ(sections(page), expected);
    auto* section = page->findChild<MenuInfoSectionsWidget*>();
    EXPECT_EQ(section->content(), nullptr);
}

TEST_F(MenuInfosTest, AFailedReadLeavesEveryTextEmpty) {
    struct Case {
        const char* name;
        bool userFails;
    };
    // The order matters: the device case replaces `storedDevices` for the rest of the test, so a
    // user case after it would have two failing reads.
    const Case cases[] = {{"user", true}, {"device", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeUser({"ROLE_ADMIN"});
        if (c.userFails)
            ServiceLocator::instance().registerSingleton<UserRepositoryInterface>(
                std::make_shared<FailingInfosRepository<User, UserRepositoryInterface>>(), "keyValue");
        else {
            // Puts the working user store back, so that the device is the only read that fails in
            // this case.
            ServiceLocator::instance().registerSingleton<UserRepositoryInterface>(shell.users, "keyValue");
            // Takes effect through the fixture's factory, which reads this member when it makes
            // the next manager.
            storedDevices = std::make_shared<FailingInfosRepository<Device, DeviceRepositoryInterface>>();
        }
        // Opened by hand because `open()` insists on the `loaded` signal, and this test makes no
        // claim about it after a failed read.
        shell.window->resize(ShellHarness::tablet);
        shell.window->show();
        shell.navigator->resetTo(new InfosScreen(infosServices()), "/infos");
        for (int i = 0; i < 5; ++i)
            ShellHarness::settle();
        auto* page = shell.find<MenuInfosWidget>();
        ASSERT_NE(page, nullptr);
        const QList<QPair<QString, QString>> user{{"Login", ""}, {"E-mail", ""}, {"Authorizations", ""}};
        EXPECT_EQ(sections(page), user);
        pressTab(page, InfoTab::application);
        // The version is missing too, although the application has one: the texts are filled
        // together after the reads. " ()" is the version pattern with both parts empty.
        const QList<QPair<QString, QString>> application{{"Software version", " ()"}, {"Environment", ""}};
        EXPECT_EQ(sections(page), application);
    }
}

TEST_F(MenuInfosTest, APageGoneBeforeItsReadEndsIsLeftAlone) {
    // This store keeps its answer back until `release()`, which leaves the page's read pending for
    // as long as the test needs.
    auto held = std::make_shared<HeldUserRepository>(
        User::fromJson(Json{{"login", "a@b.test"}, {"roles", {"ROLE_ADMIN"}}}));
    ServiceLocator::instance().registerSingleton<UserRepositoryInterface>(held, "keyValue");
    shell.window->resize(ShellHarness::tablet);
    shell.window->show();
    shell.navigator->resetTo(new InfosScreen(infosServices()), "/infos");
    ShellHarness::settle();
    // A QPointer turns null when its object is destroyed, which is how the test knows below that
    // the page is really gone.
    QPointer<MenuInfosWidget> page = shell.find<MenuInfosWidget>();
    ASSERT_FALSE(page.isNull());

    // Leaving for another screen has to destroy the page before the release; otherwise the read
    // would end on a living page and the test would prove nothing.
    shell.navigator->resetTo(shell.navigator->buildScreen("/settings"), "/settings");
    ShellHarness::settle();
    ASSERT_TRUE(page.isNull());
    held->release();
    ShellHarness::settle();
    // There is no value to compare: the test passes if the late answer gets this far without
    // touching the destroyed page.
    SUCCEED();
}

TEST_F(MenuInfosTest, HeadingAndTabsFollowTheLayoutAndTheCurrentTab) {
    storeUser({"ROLE_SCAN"});
    struct Case {
        QSize size;
        bool breadcrumb;
    };
    const Case cases[] = {
        {ShellHarness::mobile, false}, {ShellHarness::tablet, true}, {ShellHarness::desktop, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width());
        MenuInfosWidget* page = open(c.size);
        pressTab(page, InfoTab::device);

        auto* trail = page->findChild<BreadcrumbWidget*>();
        auto* title = page->findChild<QLabel*>("infosTitle");
        // Each layout has exactly one of the two headings, so the absence of the other is checked
        // as well.
        if (c.breadcrumb) {
            ASSERT_NE(trail, nullptr);
            EXPECT_EQ(trail->labels(), QStringList({"Informations", "Device"}));
            EXPECT_EQ(title, nullptr);
        } else {
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->text(), "Informations");
            EXPECT_TRUE(title->font().bold());
            EXPECT_TRUE(title->alignment() & Qt::AlignHCenter);
            EXPECT_EQ(trail, nullptr);
        }
        // One row of four tabs, centred on the page, the current one teal.
        QList<QPushButton*> tabs;
        for (int i = 0; i < 4; ++i)
            tabs << page->findChild<QPushButton*>(QStringLiteral("infosTab_%1").arg(i));
        QStringList texts;
        for (QPushButton* tab : tabs)
            texts << tab->text();
        EXPECT_EQ(texts, QStringList({"User", "Software", "Device", "Legals"}));
        // The free space on both sides of the row, in page coordinates: from the page's left edge
        // to the first tab, and from the last tab's right edge to the page's. A centred row may
        // differ by up to 4 pixels.
        const int left = tabs.front()->mapTo(page, QPoint(0, 0)).x();
        const int right = page->width() - tabs.back()->mapTo(page, QPoint(tabs.back()->width(), 0)).x();
        EXPECT_NEAR(left, right, 4);
        for (QPushButton* tab : tabs)
            EXPECT_EQ(tab->y(), tabs.front()->y());
        EXPECT_EQ(tabs[2]->property("current").toBool(), true);
        EXPECT_EQ(tabs[0]->property("current").toBool(), false);
        const QImage image = tabs[2]->grab().toImage();
        // The colour is taken a sixth of the way in at half height, for a 120 by 40 tab at (20,
        // 20). That point has to be plain background, so a label reaching it would break the
        // check.
        EXPECT_EQ(image.pixelColor(image.width() / 6, image.height() / 2), QColor(0x0F, 0x99, 0x9A));
    }
}

} // namespace
} // namespace quorvel::test
