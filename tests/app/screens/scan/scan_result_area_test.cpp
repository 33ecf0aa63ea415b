/*
 * Checks what the ticket area of the scan screen shows once a barcode is decided: the panel's
 * colour, the action on offer, the top details, the details dialog and the tickets linked from it.
 * The fixture adds its own records to those of the base scan fixture. Some tests then open the
 * whole screen and send a barcode through it, while others show the area alone and give it a
 * display built from a hand-made state. Settings, user and connection are put in place before the
 * screen opens. Colours are mostly read from grabbed pixels, so a panel that knows its verdict but
 * paints another one still fails.
 */
#include "tests/app/screens/scan/scan_screen_fixture.h"

#include "core/application/service/scan_reader_manager.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/domain/enum/ticket_status.h"
#include "ui/common/styled_action_button.h"
#include "ui/scan/html_text_widget.h"
#include "ui/scan/safe_html_document.h"
#include "ui/scan/scan_display_ticket_widget.h"
#include "ui/scan/scan_ticket_choice_widget.h"
#include "ui/scan/scan_ticket_top_details_list_widget.h"
#include "ui/scan/scan_tickets_widget.h"
#include "ui/scan/subscription_photo_widget.h"

#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// Written out here rather than asked of the widgets, and compared for exact equality: a shade
// changed in the application by a single step has to be changed here too.
const QColor areaGreen(0x27, 0xA8, 0x3C);
const QColor areaOrange(0xFF, 0x98, 0x00);
const QColor areaRed(0xD9, 0x31, 0x31);

// The scan screen with a few more tickets: one whose rule asks for an hour between entries and which entered
// ten minutes ago, one that replaced ticket 1, one whose price asks for a proof described in HTML.
class ResultAreaTest : public ScanScreenTest {
protected:
    // The base set-up runs first because it provides the database used below. Records go in before
    // those that name them: show, rule and price, then the tickets, then the stamp.
    void SetUp() override {
        ScanScreenTest::SetUp();
        database->insertOrUpdateAllShows({Show::fromJson(showJson("3"))});
        Json interval = ruleJson("/api/zone_rules/3", "3", "2025-12-31T00:00:00Z", "2026-01-02T00:00:00Z", 5);
        // An ISO 8601 duration of one hour. Ticket 13's only stamp is ten minutes old, so 50
        // minutes are still to wait and its scan comes out orange instead of green.
        interval["minInterval"] = "PT1H";
        database->insertOrUpdateAllZoneRules({ZoneRule::fromJson(interval)});
        Json proofPrice{{"@id", "/api/prices/2"},  {"name", "Student"},
                        {"valueCents", 1250},      {"currencyCode", "EUR"},
                        {"isProofRequired", true}, {"proofDescription", proofHtml().toStdString()}};
        database->insertOrUpdateAllPrices({Price::fromJson(proofPrice)});
        // Ticket 20 points to ticket 1 through sellTicket, which is what gives its details a
        // linked ticket to choose.
        Json replacing = ticketJson("20", {"NEW-20"});
        replacing["sellTicket"] = "/api/tickets/1";
        Json proof = ticketJson("21", {"PROOF-21"});
        // The ticket carries no proof text itself: its seat names price 2, and the HTML
        // description is found through that price.
        proof["seats"] = Json::array({Json{{"@id", "/api/seats/21"}, {"priceIri", "/api/prices/2"}}});
        database->insertOrUpdateAllTickets({Ticket::fromJson(ticketJson("13", {"INTERVAL-1"}, "3")),
                                            Ticket::fromJson(replacing), Ticket::fromJson(proof)});
        database->insertOrUpdateAllBarcodeAudits(
            {stampJson("80", "13", "/api/zone_rules/3", 1, "2025-12-31T23:50:00Z")});
    }

    // The id and the ticket are given as bare numbers but the rule as a full path: "80" and "13"
    // become "/api/barcode_audits/80" and "/api/tickets/13". The barcode is made up as "B-13" and
    // is not one the ticket holds, so these stamps belong to their ticket by its path alone.
    static BarcodeAudit stampJson(const std::string& id, const std::string& ticket, const std::string& rule,
                                  std::int64_t type, const std::string& at) {
        return BarcodeAudit::fromJson(Json{{"id", "/api/barcode_audits/" + id},
                                           {"ticket", "/api/tickets/" + ticket},
                                           {"zoneRule", rule},
                                           {"device", "/api/scan/devices/9"},
                                           {"barcode", "B-" + ticket},
                                           {"type", type},
                                           {"status", 1},
                                           {"compostedAt", at}});
    }

    // A red picture in the temporary folder, which the proof text names and must never show.
    QString redPicture() const {
        const QString path = tempFile("red.png");
        // Asked for once while the price is built and again by the test that looks the picture up,
        // so the file is written the first time only and the path stays the same.
        if (!QFile::exists(path)) {
            QImage red(30, 30, QImage::Format_RGB32);
            red.fill(Qt::red);
            red.save(path);
        }
        return path;
    }
    // The picture really exists on disk at the path named here. If it did not, its absence from
    // the drawn text would prove nothing.
    QString proofHtml() const {
        return QStringLiteral("<p><b>Student</b> card <img src=\"file://%1\"> "
                              "<a href=\"https://example.org\">rules</a></p>")
            .arg(redPicture());
    }

    // The ticket area alone in the window.
    ScanTicketsWidget* showArea(QSize size) {
        // The size is set before the area is built, because the tests expect the details to open
        // differently at tablet and mobile width.
        window->resize(size);
        window->show();
        auto* area = new ScanTicketsWidget(scanTicketsServices().ticketArea(detailsServices()));
        navigator->resetTo(area, QStringLiteral("/area"));
        settle();
        return area;
    }

    // What the session would publish for this ticket on display.
    ScanDisplay displayOf(std::optional<Ticket> ticket, bool blockingSurvey = false) {
        ScanState state;
        state.ready = true;
        state.scan.phase = scan_phase::Decided{};
        state.scan.currentTicket = std::move(ticket);
        if (blockingSurvey) {
            state.blockingSurvey = SurveyAnalysisResult::blocking(nullptr, "");
        }
        ScanDisplayContext context;
        context.now = DateTime::now(*time);
        return makeScanDisplay(state, context, *service<ScanTicketManager>());
    }

    // Stores the agent with the given roles and waits for the insert to finish. Call it before the
    // screen opens, so that the screen finds this user.
    void useUser(std::vector<std::string> roles) {
        runTask(ServiceLocator::instance()
                    .get<UserRepositoryInterface>("keyValue")
                    ->insert(User::fromJson(
                        Json{{"login", "agent@venue.test"}, {"id", "/api/users/7"}, {"roles", roles}})));
    }
};

// One row of the colour test: the conditions of the scan, the colour expected right after it, and
// the colour expected once the offered button is pressed. With no button the last colour is never
// read.
struct ColourCase {
    std::string name;
    QString barcode;
    bool automatic;
    bool online;
    QColor colour;
    QString button; // the action on offer, empty for none
    QColor colourAfter;
};

// The cases share one database and are not undone between rounds. Each therefore uses a barcode of
// its own, and stamps are counted relative to what is already there.
TEST_F(ResultAreaTest, ThePanelIsDrawnInTheVerdictsColourWithItsOneAction) {
    settings->setOfflineEntryValidationEnable(true);
    const std::vector<ColourCase> cases{
        {"valid, automatic stamping", "VALID-1", true, true, areaGreen, {}, {}},
        {"valid, by hand", "VALID-2", false, true, areaGreen, "scanStampButton", areaGreen},
        {"unknown offline", "NOBODY-5", true, false, areaRed, "scanValidateOfflineEntryButton", areaGreen},
        {"minimum interval", "INTERVAL-1", true, true, areaOrange, "scanStampButton", areaGreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings->setAutomaticStamp(c.automatic);
        health->online = c.online;
        // Changing the flag is followed by an explicit check, so the connection manager has met
        // the new state before the screen opens and the barcode is judged online or offline as the
        // case asks.
        runTask(ServiceLocator::instance().get<NetworkConnectionManager>()->checkConnection());
        ASSERT_TRUE(openScan(tablet));
        scan(c.barcode);
        EXPECT_EQ(blockColourByGrab(), c.colour);
        // Both buttons are checked in every case, not just the expected one. An empty button name
        // equals neither, so the automatic case requires both to be hidden.
        for (const QString& name :
             {QStringLiteral("scanStampButton"), QStringLiteral("scanValidateOfflineEntryButton")})
            EXPECT_EQ(visible(name), name == c.button) << name.toStdString();
        if (c.button.isEmpty())
            continue;
        if (c.button == "scanStampButton")
            EXPECT_EQ(find<StyledActionButton>(c.button)->label(), QStringLiteral("Stamp"));
        else
            EXPECT_EQ(find<StyledActionButton>(c.button)->label(), QStringLiteral("Validate entry"));
        // Exactly one more stamp is wanted: none would mean the click did nothing, two that it was
        // handled twice. The button must then disappear, so that the same entry cannot be sent
        // again from this panel.
        const auto before = storedStamps().size();
        click(c.button);
        EXPECT_EQ(storedStamps().size(), before + 1);
        EXPECT_EQ(blockColourByGrab(), c.colourAfter);
        EXPECT_FALSE(visible(c.button));
    }
}

TEST_F(ResultAreaTest, OnTheSmallestWindowTheWholePanelIsPainted) {
    settings->setAutomaticStamp(false);
    settings->setScanAppBarType(2);
    // Needs a ticket whose panel has a lot to show, hence the one with a proof. Manual stamping
    // keeps the button on the panel, which makes it taller still.
    ASSERT_TRUE(openScan(mobile));
    ServiceLocator::instance().get<ScanReaderManager>()->emitBarcode(QStringLiteral("PROOF-21"));
    waitForLookup();
    auto* panel = find<QWidget>(QStringLiteral("scanResultPanel"));
    auto* stamp = find<QWidget>(QStringLiteral("scanStampButton"));
    ASSERT_TRUE(panel && panel->isVisible());
    ASSERT_TRUE(stamp && stamp->isVisible());
    const QRect windowRect = window->rect();
    // Panel and button have different parents, so both are brought into window coordinates before
    // they are compared. Being visible is not enough here, as a widget cut off by the window's
    // edge still counts as visible.
    const QRect panelRect(panel->mapTo(window.get(), QPoint(0, 0)), panel->size());
    const QRect stampRect(stamp->mapTo(window.get(), QPoint(0, 0)), stamp->size());
    EXPECT_TRUE(windowRect.contains(panelRect)) << panelRect.bottom();
    EXPECT_TRUE(panelRect.contains(stampRect));
    // The box around the card is painted to its last row in the verdict's colour (a proof: orange).
    const QImage image = window->grab().toImage();
    // Widget positions are logical while the grabbed image is in device pixels. With a ratio of 2
    // and a panel at (0, 100) that is 300 high, the point (2, 298) maps to (2, 398) in the window
    // and to pixel (4, 796) in the image.
    const qreal ratio = image.devicePixelRatio();
    EXPECT_EQ(image.pixelColor(panel->mapTo(window.get(), QPoint(2, panel->height() - 2)) * ratio),
              areaOrange);
    EXPECT_EQ(image.pixelColor(panel->mapTo(window.get(), QPoint(panel->width() - 3, 2)) * ratio),
              areaOrange);
}

TEST_F(ResultAreaTest, TheHistoryListsStampsNewestFirstWithoutSurveyAnswers) {
    // Inserted oldest first, the reverse of the order expected on screen. The stamp of type 30
    // lies between the two others in time and must leave no row, so three records give two labels.
    database->insertOrUpdateAllBarcodeAudits(
        {stampJson("90", "6", "/api/zone_rules/1", 1, "2025-12-31T20:00:00Z"),
         stampJson("91", "6", "/api/zone_rules/1", 30, "2025-12-31T20:01:00Z"),
         stampJson("92", "6", "/api/zone_rules/1", 4, "2025-12-31T20:05:00Z")});
    // With automatic stamping the scan itself could add an entry to the history and change the
    // expected list.
    settings->setAutomaticStamp(false);
    ASSERT_TRUE(openScan(tablet));
    scan(QStringLiteral("VALID-2"));
    auto* details = openTicketDetails();
    ASSERT_NE(details, nullptr);
    QStringList labels;
    for (auto* row : details->findChildren<QWidget*>(QStringLiteral("ticketDetailHistoryRow"))) {
        // A row's text can run over several lines, and the label is the first. Section 0 to 0 cut
        // at the line breaks keeps just that.
        labels << row->findChild<QLabel*>(QStringLiteral("ticketDetailRowText"))->text().section('\n', 0, 0);
    }
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Marked down"), QStringLiteral("Marked")}));
}

// Two conditions have to hold together, the role and a stamp that can be marked down. The second
// and third cases each take one of them away from the first.
TEST_F(ResultAreaTest, MarkDownIsOfferedToAnAllowedRoleWithAMarkableStampOnly) {
    struct Case {
        std::string name;
        std::vector<std::string> roles;
        bool synchronisedEntry;
        bool offered;
    };
    const std::vector<Case> cases{
        {"admin, synchronised entry", {"ROLE_ADMIN"}, true, true},
        {"basic scan role only", {"ROLE_SCAN_BASIC"}, true, false},
        {"admin, nothing to mark down", {"ROLE_ADMIN"}, false, false},
    };
    settings->setAutomaticStamp(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases scan ticket 1 in the same database. Without this, the stamp of the earlier
        // cases would still be there in the last one, which needs a ticket with nothing to mark
        // down.
        database->connection().exec("DELETE FROM barcode_audits");
        if (c.synchronisedEntry)
            database->insertOrUpdateAllBarcodeAudits(
                {stampJson("70", "1", "/api/zone_rules/1", 1, "2025-12-31T22:00:00Z")});
        useUser(c.roles);
        ASSERT_TRUE(openScan(tablet));
        time->advance(6s);
        scan(QStringLiteral("VALID-1"));
        auto* details = openTicketDetails();
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(visible(QStringLiteral("scanMarkDownButton")), c.offered);
        // The details are closed before the next round, which opens the screen again and looks the
        // button up by name: one left in an old dialog could be found instead.
        navigator->closeAllDialogs();
        settle();
    }
}

// The tablet size stands for the desktop behaviour here. Its details report true on opening and
// false on closing, whereas on mobile they come as a bottom sheet and the callback stays silent.
TEST_F(ResultAreaTest, DesktopDetailsReportOpenThenClosedAndMobileOnesReportNothing) {
    for (const QSize size : {tablet, mobile}) {
        SCOPED_TRACE(size.width());
        auto* area = showArea(size);
        std::vector<bool> reports;
        ScanTicketsWidget::Config config;
        config.display =
            displayOf(runTask(service<ScanTicketManager>()->getFullTicketById("/api/tickets/1")));
        // The reports are kept in order rather than as a last value, so a repeated or missing call
        // shows up as well as a wrong one.
        config.onShowingDialog = [&reports](bool open) { reports.push_back(open); };
        area->setConfig(config);
        settle();
        area->onOpenTicketDetails();
        settle();
        QWidget* details = area->openDetails();
        ASSERT_NE(details, nullptr);
        if (size == tablet) {
            EXPECT_EQ(reports, (std::vector<bool>{true}));
            click(QStringLiteral("ticketDetailsCloseButton"));
            EXPECT_EQ(reports, (std::vector<bool>{true, false}));
        } else {
            // Asked by class name through Qt's meta-object system, which needs no header of that
            // class.
            EXPECT_TRUE(details->inherits("quorvel::BottomSheet"));
            static_cast<QDialog*>(details)->reject();
            settle();
            EXPECT_TRUE(reports.empty());
        }
        // After either way of closing, the area must have let go of its details; a pointer kept
        // here would refer to a dialog that is gone.
        EXPECT_EQ(area->openDetails(), nullptr);
    }
}

// A lookup that broke shows why in place of a verdict, with the barcode and no spinner: never an empty panel.
TEST_F(ResultAreaTest, ALookupThatBrokeIsToldInPlaceOfTheVerdict) {
    auto* area = showArea(tablet);
    ScanState state;
    state.ready = true;
    // The phase carries the barcode that was being looked up, and there is no ticket in the state.
    // That barcode is where the second line of the expected message comes from.
    state.scan.phase = scan_phase::LookupFailed{"VALID-1"};
    ScanDisplayContext context;
    context.now = DateTime::now(*time);
    ScanTicketsWidget::Config config;
    config.display = makeScanDisplay(state, context, *service<ScanTicketManager>());
    area->setConfig(config);
    settle();
    EXPECT_FALSE(visible(QStringLiteral("scanResultPanel")));
    auto* text = find<QLabel>(QStringLiteral("scanMessageText"));
    ASSERT_TRUE(text && text->isVisible());
    EXPECT_EQ(text->text(), QStringLiteral("The ticket could not be looked up. Scan it again.\nVALID-1"));
    EXPECT_FALSE(visible(QStringLiteral("scanMessageSpinner")));
}

TEST_F(ResultAreaTest, AWaitingSurveyPaintsThePanelOrangeWithoutStampAndKeepsTheDetailsShut) {
    auto* area = showArea(tablet);
    ScanTicketsWidget::Config config;
    auto ticket = runTask(service<ScanTicketManager>()->getFullTicketById("/api/tickets/1"));
    ASSERT_TRUE(ticket);
    // The ticket was fetched by its id and not scanned, so the status check is run here by hand.
    // The same ticket then goes into both displays, which leaves the survey as the one difference
    // between orange and green.
    service<ScanTicketManager>()->statusChecker(*ticket, nullptr);
    config.display = displayOf(ticket, true);
    // Starts listening before the area gets its display and before the click, so the refusal to
    // open the details is among the records searched below.
    CapturedLog logs;
    area->setConfig(config);
    settle();
    EXPECT_EQ(area->panel()->statusColor(), areaOrange);
    EXPECT_EQ(blockColourByGrab(), areaOrange);
    EXPECT_FALSE(visible(QStringLiteral("scanStampButton")));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("scanTicketDetailsButton")), Qt::LeftButton);
    settle();
    // Checked from both sides: the area holds no details and the navigator has no dialog open. The
    // error in the log then shows that the click did arrive and was turned down.
    EXPECT_EQ(area->openDetails(), nullptr);
    EXPECT_EQ(navigator->openDialogCount(), 0);
    EXPECT_TRUE(std::any_of(logs.records().begin(), logs.records().end(), [](const LogRecord& r) {
        return r.level == LogLevel::error &&
               r.message.find("Blocking by waiting survey") != std::string::npos;
    }));

    // Once answered, the same ticket is green with its "Stamp".
    config.display = displayOf(ticket);
    area->setConfig(config);
    settle();
    EXPECT_EQ(blockColourByGrab(), areaGreen);
    EXPECT_TRUE(visible(QStringLiteral("scanStampButton")));
}

TEST_F(ResultAreaTest, AProofDescribedInHtmlIsBoldAndLoadsNoPictureNorLink) {
    settings->setAutomaticStamp(false);
    ASSERT_TRUE(openScan(tablet));
    scan(QStringLiteral("PROOF-21"));
    auto* details = openTicketDetails();
    ASSERT_NE(details, nullptr);
    // Searched from the window and not from the dialog, because one of the two texts is on the
    // panel behind it.
    const auto rendered = window->findChildren<HtmlTextWidget*>();
    // Once in the top details' proof line, once in the details' proof section.
    ASSERT_EQ(rendered.size(), 2);
    for (HtmlTextWidget* html : rendered) {
        SCOPED_TRACE(html->objectName().toStdString());
        EXPECT_TRUE(html->plainText().contains(QStringLiteral("Student card")));
        bool bold = false;
        // Qt cuts a block into fragments wherever the character format changes, so the bold
        // "Student" is a fragment apart from " card". Its weight tells whether the markup was
        // applied or merely stripped.
        for (QTextBlock block = html->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().text().contains(QStringLiteral("Student")))
                    bold = it.fragment().charFormat().fontWeight() >= QFont::Bold;
            }
        }
        EXPECT_TRUE(bold);
        // The picture is taken out before the document sees it.
        EXPECT_EQ(html->document()->refusedResources(), 0);
        // What stands for the picture is an empty one, never the file's.
        const QVariant picture =
            html->document()->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(redPicture()));
        // Either nothing is registered under the file's address or a single pixel is. The real
        // file is 30 by 30, so its size would give it away.
        EXPECT_TRUE(picture.isNull() || picture.value<QImage>().size() == QSize(1, 1));
        const QImage drawn = html->grab().toImage();
        bool red = false;
        // The last proof is on the drawn pixels: the file is filled with pure red, and one such
        // pixel anywhere is enough to fail. Both loops stop at the first one found.
        for (int y = 0; y < drawn.height() && !red; ++y)
            for (int x = 0; x < drawn.width() && !red; ++x)
                red = drawn.pixelColor(x, y) == QColor(Qt::red);
        EXPECT_FALSE(red);
        // Drawn, not browsed: nothing in it takes a click or the focus.
        EXPECT_EQ(html->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(html->findChildren<QWidget*>().isEmpty());
    }
}

TEST_F(ResultAreaTest, ALinkedTicketChosenInTheDetailsIsShownAsPickedByHandAndNotStamped) {
    settings->setAutomaticStamp(true);
    ASSERT_TRUE(openScan(tablet));
    scan(QStringLiteral("NEW-20"));
    // The scan of ticket 20 stamps by itself, so this count is the mark against which the later
    // steps are measured: unchanged after the choice, larger after the button.
    const auto stampedByTheScan = storedStamps().size();
    ASSERT_GE(stampedByTheScan, 1u);
    ASSERT_NE(openTicketDetails(), nullptr);
    auto* old = find<ScanTicketChoiceWidget>(QStringLiteral("ticketDetailsSellTicket"));
    ASSERT_NE(old, nullptr);
    // The linked ticket is loaded after the details open, so its colour means nothing until then.
    // The wait gives up after three seconds.
    ASSERT_TRUE(QTest::qWaitFor([old] { return old->isLoaded(); }, 3000));
    EXPECT_EQ(old->statusColor(), areaGreen);
    click(QStringLiteral("ticketDetailsSellTicket"));
    settle();
    // Choosing the ticket must also close the details, since the panel behind them now shows
    // another ticket.
    EXPECT_EQ(navigator->openDialogCount(), 0);
    ASSERT_TRUE(currentTicket());
    EXPECT_EQ(currentTicket()->id, "/api/tickets/1");
    EXPECT_EQ(currentTicket()->status, TicketStatus::valid);
    // Decided and shown, not stamped, though automatic stamping is on: the agent stamps it by hand.
    EXPECT_EQ(storedStamps().size(), stampedByTheScan);
    EXPECT_EQ(blockColourByGrab(), areaGreen);
    ASSERT_TRUE(visible(QStringLiteral("scanStampButton")));
    click(QStringLiteral("scanStampButton"));
    const auto stamps = storedStamps();
    // Has to stop the test when it fails, because the next lines index into the list. If the scan
    // left one stamp, index 1 is the first one added by the button, and it must be for ticket 1
    // and marked as manual.
    ASSERT_GT(stamps.size(), stampedByTheScan);
    EXPECT_EQ(stamps[stampedByTheScan].ticket, "/api/tickets/1");
    EXPECT_EQ(stamps[stampedByTheScan].type, BarcodeAuditType::markedManual);
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// Screens to look at: QUORVEL_SCREENSHOTS=<folder> writes the result area (a proof to check, a subscriber
// with a photo, the ticket details, the status 13 warning) at the three sizes.
// A markup text's words, without what stands for its pictures.
QString topDetailPlain(QString text) {
    // Qt puts U+FFFC in plain text where an image stood. Taking it out of "Student card", image,
    // "rules" leaves two spaces in a row, which simplified() reduces to one, so a text with its
    // picture and one without compare equal.
    return text.remove(QChar::ObjectReplacementCharacter).simplified();
}

// The texts the top details show, top to bottom, a markup text by its plain text.
std::vector<QString> shownTopDetailTexts(QWidget* lines) {
    std::vector<std::pair<int, QString>> shown;
    for (QWidget* widget : lines->findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        // Lines are reused from ticket to ticket, so widgets left over from a longer one may still
        // be children. Those hidden within the list are passed over.
        if (!widget->isVisibleTo(lines) || (name != QStringLiteral("scanTicketTopDetailTitle") &&
                                            name != QStringLiteral("scanTicketTopDetailSubtitle")))
            continue;
        // Children are not found in the order they appear on screen, so the height inside the list
        // is kept with each text and used for sorting.
        const int y = widget->mapTo(lines, QPoint(0, 0)).y();
        if (auto* html = qobject_cast<HtmlTextWidget*>(widget))
            shown.emplace_back(y, topDetailPlain(html->plainText()));
        else if (auto* label = qobject_cast<QLabel*>(widget))
            shown.emplace_back(y, label->text());
    }
    // Stable, so texts at the same height keep the order in which they were found.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QString> texts;
    for (const auto& [y, text] : shown)
        texts.push_back(text);
    return texts;
}

TEST_F(ResultAreaTest, EachScanShowsItsOwnTopDetailsAndNothingOfThePreviousTicket) {
    // Successive tickets of more, fewer and other lines, in other colours: lines of the same kind are
    // redrawn in place, and must show the new ticket's texts and colour only.
    settings->setAutomaticStamp(false);
    // The screen is opened once and stays for all the scans, otherwise nothing of a previous
    // ticket could be left over. The proof comes back at the end, after the unknown barcode, to
    // see its lines rebuilt from another starting point.
    ASSERT_TRUE(openScan(tablet));
    for (const QString& barcode :
         {QStringLiteral("VALID-1"), QStringLiteral("PROOF-21"), QStringLiteral("INTERVAL-1"),
          QStringLiteral("VALID-2"), QStringLiteral("NOBODY-5"), QStringLiteral("PROOF-21")}) {
        SCOPED_TRACE(barcode.toStdString());
        scan(barcode);
        auto* list = find<ScanTicketTopDetailsListWidget>(QStringLiteral("scanTicketTopDetails"));
        auto* lines = find<QWidget>(QStringLiteral("scanTicketTopDetailsLines"));
        ASSERT_TRUE(list && lines);
        std::vector<QString> expected;
        for (const TopDetailLine& line : list->lines()) {
            if (line.isDivider)
                continue;
            // Title then subtitle, empty ones left out, which is the order they are met from top
            // to bottom. Text is read as HTML only if its line allows markup and it holds a "<";
            // any other is expected letter for letter.
            for (const QString& text : {line.title, line.subtitle})
                if (!text.isEmpty())
                    expected.push_back(
                        line.allowsMarkup && text.contains(QLatin1Char('<'))
                            ? topDetailPlain(QTextDocumentFragment::fromHtml(text).toPlainText())
                            : text);
        }
        const auto shown = shownTopDetailTexts(lines);
        // Checked before the texts, as the loop below indexes both lists with one counter. A line
        // left from the previous ticket already fails here.
        ASSERT_EQ(shown.size(), expected.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // A long text may be cut with an ellipsis, never replaced.
            const QString text = shown[i].endsWith(QChar(0x2026)) ? shown[i].chopped(1) : shown[i];
            EXPECT_TRUE(expected[i].startsWith(text) && !text.isEmpty())
                << shown[i].toStdString() << " / " << expected[i].toStdString();
        }
        // The icons are drawn in the verdict's colour.
        const QColor verdict =
            find<ScanDisplayTicketWidget>(QStringLiteral("scanResultPanel"))->statusColor();
        for (QLabel* icon : lines->findChildren<QLabel*>(QStringLiteral("scanTicketTopDetailIcon"))) {
            if (!icon->isVisibleTo(lines) || icon->pixmap().isNull())
                continue;
            const QImage image = icon->pixmap().toImage();
            bool coloured = false;
            for (int y = 0; y < image.height() && !coloured; ++y)
                for (int x = 0; x < image.width() && !coloured; ++x)
                    coloured = image.pixelColor(x, y).alpha() == 255 &&
                               image.pixelColor(x, y).rgb() == verdict.rgb();
            EXPECT_TRUE(coloured);
        }
    }
}

TEST_F(ResultAreaTest, ScreenshotsOfTheResultArea) {
    if (screenshotFolder().isEmpty())
        GTEST_SKIP() << "set QUORVEL_SCREENSHOTS to a folder to write them";
    auto save = [&](const QString& name) { saveScreenshot(name); };
    // Answers the subscriber's photo from memory with a plain 120 by 160 PNG, so the picture is
    // the same on every run.
    server->addRoute([](const RecordedRequest& request) -> std::optional<FakeAnswer> {
        if (request.path != QStringLiteral("/photos/40.png"))
            return std::nullopt;
        QImage image(120, 160, QImage::Format_RGB32);
        image.fill(QColor(0x60, 0x80, 0xC0));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return FakeAnswer{200, bytes, "image/png", {}};
    });
    Json subscriber = ticketJson("40", {"SUB-40"});
    subscriber["subNumber"] = "S-40";
    subscriber["subImage"] =
        QStringLiteral("https://127.0.0.1:%1/photos/40.png").arg(server->port()).toStdString();
    subscriber["holder"] = Json{{"id", "/api/holders/40"}, {"firstname", "Ada"}, {"lastname", "Byron"}};
    subscriber["validityEndAt"] = "2026-01-02T00:00:00Z";
    database->insertOrUpdateAllTickets({Ticket::fromJson(subscriber)});
    // Gives the proof ticket an earlier entry, so the details have a stamp in their history when
    // they are pictured.
    database->insertOrUpdateAllBarcodeAudits(
        {stampJson("95", "21", "/api/zone_rules/1", 1, "2025-12-31T20:00:00Z")});
    settings->setAutomaticStamp(false);
    settings->setDelayBeforeExpirationDateAlert(2);
    for (const QSize size : {mobile, tablet, desktop}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        settings->setScanAppBarType(size == mobile ? 2 : 0);
        ASSERT_TRUE(openScan(size));
        // Moves the test clock on by six seconds, then sends the barcode through the reader
        // manager and waits for its lookup, so each picture is taken with the new ticket on
        // screen.
        auto read = [&](const QString& barcode) {
            time->advance(6s);
            ServiceLocator::instance().get<ScanReaderManager>()->emitBarcode(barcode);
            waitForLookup();
        };
        read(QStringLiteral("PROOF-21"));
        save("result_proof" + suffix);
        read(QStringLiteral("SUB-40"));
        if (auto* photo = find<SubscriptionPhotoWidget>(QStringLiteral("subscriptionPhoto")))
            (void)QTest::qWaitFor(
                [photo] { return photo->state() != SubscriptionPhotoWidget::State::loading; }, 5000);
        save("result_subscriber" + suffix);
        read(QStringLiteral("INTERVAL-1"));
        save("result_interval" + suffix);
        read(QStringLiteral("PROOF-21"));
        openTicketDetails();
        save("result_details" + suffix);
        // The mobile sheet is a window of its own.
        for (auto* sheet : window->findChildren<QDialog*>(QStringLiteral("bottomSheet")))
            saveScreenshot(sheet, "result_details_sheet" + suffix);
        // Dialogs the navigator knows are closed first, then whatever dialog is still under the
        // window is rejected, so nothing from this size covers the pictures of the next.
        navigator->closeAllDialogs();
        for (auto* sheet : window->findChildren<QDialog*>())
            sheet->reject();
        settle();
    }
}

} // namespace
} // namespace quorvel::test
