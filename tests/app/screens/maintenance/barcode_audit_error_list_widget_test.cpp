/*
 * Seeds stamps through the repository registered as "database", opens the list's route in the
 * running interface and reads the cards by object name. The list shows what it read at its last
 * load, so a stamp seeded after opening needs the refresh button or an upload before it can
 * appear. Loading and uploading go on in the background, hence the waits on the list's state
 * before cards are read. The upload test adds a fake server and the process-wide upload lock,
 * which the side bar's own upload shares.
 */
#include "core/domain/enum/barcode_audit_type.h"
#include "tests/support/fake_server/fake_stamp_endpoints.h"
#include "tests/app/screens/maintenance/maintenance_fixture.h"
#include "ui/common/styled_action_button.h"
#include "ui/maintenance/barcode_audit_error_list_screen.h"
#include "ui/maintenance/barcode_audit_error_list_widget.h"
#include "ui/maintenance/barcode_audit_status_widget.h"

#include <QDateTime>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>

namespace quorvel::test {
namespace {

// The defaults make a waiting, marked stamp that was never tried, so a case names just what
// differs. Designated initializers must keep the order of these fields, so moving one breaks the
// cases below.
struct StampFields {
    std::string barcode = {};
    std::int64_t status = barcode_audit_status::waiting;
    std::int64_t type = BarcodeAuditType::marked;
    std::int64_t attempts = 0;
    std::optional<std::int64_t> lastCode = std::nullopt;
    std::string lastError = {};
    // A local wall time: it is stored below as epoch milliseconds, and the card must turn it back
    // to local time to read 14:05 in whatever zone the tests run.
    QDateTime at = QDateTime(QDate(2026, 3, 1), QTime(14, 5), Qt::LocalTime);
};

// The status comes from the fields, so this also builds the sent and received stamps that the list
// has to leave out.
BarcodeAudit unsentStamp(const StampFields& f) {
    BarcodeAudit made = BarcodeAudit::fromJson(Json{
        {"id", ""}, // made on this device: no server id yet
        {"ticket", "/api/ticket_optim/tickets/" + f.barcode},
        {"zoneRule", "/api/zone_rules/3"},
        {"device", "/api/scan/devices/9"},
        {"barcode", f.barcode},
        {"type", f.type},
        {"status", f.status},
        {"agent", "north_gate"},
        {"compostedAt", DateTime::fromMillis(f.at.toMSecsSinceEpoch(), true).toIso8601String()},
        {"zone", "/api/zones/1"},
    });
    // The JSON above carries nothing about past attempts, so these are set on the parsed object.
    made.nbPostHttp = f.attempts;
    made.lastCodeHttp = f.lastCode;
    // With an empty text lastErrorHttp stays as fromJson left it, which is how a stamp can have an
    // attempt but no error line.
    if (!f.lastError.empty())
        made.lastErrorHttp = f.lastError;
    return made;
}

class UnsentStampsTest : public MaintenanceTest {
protected:
    // Seeded stamps share the same empty id, yet the tests expect a card for each, so storage must
    // not tell them apart by id.
    void seed(const std::vector<StampFields>& stamps) {
        std::vector<BarcodeAudit> made;
        for (const StampFields& f : stamps)
            made.push_back(unsentStamp(f));
        runTask(service<BarcodeAuditRepositoryInterface>("database")->insertOrUpdateAll(made));
    }

    // Waits for the upload as well as the load, since either can still change the cards. The check
    // is an EXPECT because gtest's ASSERT cannot be used in a function that returns a value.
    BarcodeAuditErrorListWidget* openList(QSize size = tablet) {
        open(QStringLiteral("/barcode_audit_error_list"), size);
        EXPECT_TRUE(waitUntil([this] { return list() && !list()->isLoading() && !list()->isUploading(); }));
        settle();
        return list();
    }
    // Looked up again at each call, so no test holds on to the widget of a screen that was since
    // replaced.
    BarcodeAuditErrorListWidget* list() const { return find<BarcodeAuditErrorListWidget>(); }
    QList<BarcodeAuditStatusWidget*> cards() const {
        return list()->findChildren<BarcodeAuditStatusWidget*>();
    }
    static QString textOf(const QWidget* card, const char* name) {
        auto* label = card->findChild<QLabel*>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    QString bodyShown() const { return find<QStackedWidget>("stampsBody")->currentWidget()->objectName(); }
};

// The colour follows the status first: 3 is red even with 0 attempts. Otherwise one attempt is
// enough for orange, and none gives green. The title says "error" for 0 and 1, "errors" from 2.
TEST_F(UnsentStampsTest, EachWaitingStampIsACardWithItsAttemptsLabelAndColour) {
    struct Case {
        StampFields stamp;
        QString title;
        QString infos;
        QString errors; // the error part; "<none>": no error line
        QColor colour;
    };
    const QColor green(0x27A83C), orange(0xFF9800), red(0xD93131);
    const Case cases[] = {
        {{.barcode = "BC"}, "BC (0 error)", "Marked on 03/01/26 at 14:05", "<none>", green},
        {{.barcode = "TRIED", .type = 3, .attempts = 2, .lastCode = 500, .lastError = "boom"},
         "TRIED (2 errors)",
         "Marked with check on 03/01/26 at 14:05",
         "500 - boom",
         orange},
        {{.barcode = "BLOCKED", .status = 3},
         "BLOCKED (0 error)",
         "Marked on 03/01/26 at 14:05",
         "<none>",
         red},
        {{.barcode = "BLOCKED6",
          .status = 3,
          .type = 7,
          .attempts = 6,
          .lastCode = 422,
          .lastError = "refused"},
         "BLOCKED6 (6 errors)",
         "Not accepted (No rules) on 03/01/26 at 14:05",
         "422 - refused",
         red},
        {{.barcode = "SURVEY", .type = 30}, "SURVEY (0 error)", "???  on 03/01/26 at 14:05", "<none>", green},
        {{.barcode = "EXTERNAL", .type = 40, .attempts = 1},
         "EXTERNAL (1 error)",
         "???  on 03/01/26 at 14:05",
         "<none>",
         orange},
        {{.barcode = "MIDNIGHT", .at = QDateTime(QDate(2026, 3, 2), QTime(0, 15), Qt::LocalTime)},
         "MIDNIGHT (0 error)",
         "Marked on 03/02/26 at 24:15",
         "<none>",
         green},
    };
    std::vector<StampFields> stamps;
    // Ten stamps are seeded, these seven and the three below, and seven cards are expected.
    for (const Case& c : cases)
        stamps.push_back(c.stamp);
    // Sent, received and sent-raw stamps are not unsent.
    stamps.push_back({.barcode = "SENT", .status = barcode_audit_status::sent});
    stamps.push_back({.barcode = "RECEIVED", .status = barcode_audit_status::received});
    stamps.push_back({.barcode = "RAW", .status = barcode_audit_status::sentRaw});
    seed(stamps);

    openList();
    ASSERT_EQ(bodyShown(), "stampsList");
    const QList<BarcodeAuditStatusWidget*> shown = cards();
    ASSERT_EQ(shown.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp.barcode);
        // Found by barcode, so the order of the cards is not part of this test.
        auto it = std::find_if(shown.begin(), shown.end(), [&](BarcodeAuditStatusWidget* card) {
            return card->stamp().barcode == c.stamp.barcode;
        });
        ASSERT_NE(it, shown.end());
        EXPECT_EQ(textOf(*it, "stampTitle"), c.title);
        EXPECT_EQ(textOf(*it, "stampInfos"), c.infos);
        EXPECT_EQ(textOf(*it, "stampErrors"), c.errors);
        EXPECT_EQ(BarcodeAuditStatusWidget::getBarcodeAuditStatusColor((*it)->stamp()), c.colour);
        // The static helper returns the error part with a leading line break, which the label's
        // text does not have.
        if (c.errors != "<none>") {
            EXPECT_EQ(BarcodeAuditStatusWidget::getBarcodeAuditErrors((*it)->stamp()), "\n" + c.errors);
        }
    }
}

// The upload button does not depend on the list having stamps: it stays visible and enabled on the
// empty page.
TEST_F(UnsentStampsTest, NoWaitingStampSaysNoResultAndUploadStaysAvailable) {
    openList();
    EXPECT_EQ(bodyShown(), "stampsEmpty");
    EXPECT_EQ(find<QLabel>("stampsEmpty")->text(), "No result!");
    auto* upload = find<StyledActionButton>("stampsUploadButton");
    ASSERT_NE(upload, nullptr);
    EXPECT_TRUE(upload->isActionEnabled());
    EXPECT_TRUE(upload->isVisible());
}

TEST_F(UnsentStampsTest, TheRefreshActionReadsTheDatabaseAgain) {
    openList();
    // Stored once the list has loaded, so the empty check that follows proves the card comes from
    // the refresh.
    seed({{.barcode = "LATE"}});
    ASSERT_TRUE(cards().isEmpty()) << "the list changes only by a refresh or an upload";
    QTest::mouseClick(find<QToolButton>("stampsRefreshButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return cards().size() == 1; }));
}

TEST_F(UnsentStampsTest, TwoQuickUploadsPostEachStampOnceAndTheRejectedOneStaysWithItsError) {
    FakeStampEndpoints endpoints(server);
    server.setRequireAuthorization(false);
    // The fault answers a single POST: FIRST gets the 422, while SECOND and THIRD are accepted and
    // leave the list.
    server.addFault("POST", FakeStampEndpoints::stampPath,
                    Fault::json(422, Json{{"status", 422}, {"detail", "unknown zone rule"}}));
    openList();
    // The side bar's own upload at the frame's opening ends first.
    ASSERT_TRUE(waitUntil([] { return !UploadLock::processWide().isActive(); }));
    // Seeded after that upload has ended, or it could send these stamps itself and use up the
    // fault.
    seed({{.barcode = "FIRST"}, {.barcode = "SECOND"}, {.barcode = "THIRD"}});
    QTest::mouseClick(find<QToolButton>("stampsRefreshButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return cards().size() == 3; }));

    auto* upload = find<QWidget>("stampsUploadButton");
    QTest::mouseClick(upload, Qt::LeftButton);
    // Clicked again while the first upload runs. If both went through, the server would count more
    // than three posts.
    QTest::mouseClick(upload, Qt::LeftButton);
    EXPECT_EQ(bodyShown(), "stampsProgress");
    // The list reads the database again after the upload, so the cards are final once both flags
    // are down and the lock is free.
    ASSERT_TRUE(waitUntil([this] {
        return !list()->isUploading() && !list()->isLoading() && !UploadLock::processWide().isActive();
    }));
    settle();

    EXPECT_EQ(server.requestsTo(FakeStampEndpoints::stampPath).size(), 3u) << "each stamp posted once";
    ASSERT_EQ(cards().size(), 1);
    // The refused post raised the attempts from 0 to 1, and the error line joins the HTTP code
    // with the "detail" of the answer.
    EXPECT_EQ(textOf(cards().front(), "stampTitle"), "FIRST (1 error)");
    EXPECT_EQ(textOf(cards().front(), "stampErrors"), "422 - unknown zone rule");
}

// One stamp for each colour: green untried, orange tried, red with status 3.
TEST_F(UnsentStampsTest, Screenshots) {
    seed(
        {{.barcode = "3700123456789"},
         {.barcode = "3700123456790", .type = 3, .attempts = 2, .lastCode = 500, .lastError = "Server error"},
         {.barcode = "3700999", .status = 3, .attempts = 6}});
    for (const auto& [size, name] : {std::pair{mobile, "mobile"}, {tablet, "tablet"}, {desktop, "desktop"}}) {
        openList(size);
        saveScreenshot(QStringLiteral("unsent_stamps_") + name);
    }
}

} // namespace
} // namespace quorvel::test
