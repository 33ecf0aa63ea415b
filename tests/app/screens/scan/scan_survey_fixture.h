/*
 * Extends the scan screen's venue with surveys, and with tickets that are refused or warned about
 * for different reasons, so tests can check how an answer and an entry affect each other. SetUp
 * stores the data on top of the base venue; a test then picks the zone's survey mode and the gate
 * before openScan, scans, and calls answer() on the visible panel. What was asked and answered is
 * read back from the panel, its log and colours, and from this device's rows in the database file.
 */
#pragma once

#include "core/application/scan/scan_session.h"
#include "tests/app/screens/scan/scan_screen_fixture.h"

#include "core/application/service/scan_reader_manager.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/application/service/survey_manager.h"
#include "ui/scan/survey_choice_widget.h"
#include "ui/scan/survey_option_widget.h"

#include <QDir>
#include <QLabel>

namespace quorvel::test {

// A stamp as another connection to the file sees it, with what the survey flows put in it.
struct SurveyStamp {
    // Filled by position from the SELECT in surveyStamps(), so fields and columns must change
    // together.
    std::string id;
    std::string ticket;
    std::int64_t type;
    std::string barcode;
    std::string option;
    std::string rule;
};

// The venue of the scan screen's tests, with surveys: a price whose survey asks before the entry (price 9,
// survey "/api/surveys/P"), and a zone that offers its own survey on the panel ("/api/surveys/Z").
class ScanSurveyTest : public ScanScreenTest {
protected:
    // The base SetUp runs first because it provides `settings` and `database`. Automatic stamping
    // is on from here, and a test that stamps by hand turns it off before scanning.
    void SetUp() override {
        ScanScreenTest::SetUp();
        settings->setAutomaticStamp(true);
        // Price 9 names its survey by id only, so the survey with its options has to be stored in
        // its own right.
        database->insertOrUpdateAllSurveys({survey("/api/surveys/P", "Free entry?",
                                                   {{"/api/survey_options/P1", "Child", "CHOICE"},
                                                    {"/api/survey_options/P2", "Guest", "CHOICE"}}),
                                            survey("/api/surveys/Z", "Who comes?",
                                                   {{"/api/survey_options/Z1", "Counted", "TEXT"},
                                                    {"/api/survey_options/Z2", "Free", "CHOICE"}})});
        database->insertOrUpdateAllPrices(
            {Price::fromJson(Json{{"@id", "/api/prices/9"},
                                  {"name", "Invited"},
                                  {"survey", Json{{"@id", "/api/surveys/P"}}},
                                  {"surveyMode", "CANCEL"}}),
             Price::fromJson(Json{{"@id", "/api/prices/8"}, {"name", "Gate price"}})});
        // Show 3: one open rule that wants an hour between two entries.
        database->insertOrUpdateAllShows({Show::fromJson(showJson("3"))});
        // The rule is open at the virtual time and has five passages, so neither its dates nor its
        // count stands in the way of ticket 25: only the interval does. "PT1H" is the ISO 8601
        // form of one hour.
        Json minInterval =
            ruleJson("/api/zone_rules/31", "3", "2025-12-31T00:00:00Z", "2026-01-02T00:00:00Z", 5);
        minInterval["minInterval"] = "PT1H";
        database->insertOrUpdateAllZoneRules({ZoneRule::fromJson(minInterval)});
        // The price is set on the JSON before Ticket::fromJson reads it. A named holder is added
        // to this ticket only, so INVITED-A and INVITED-B differ in that while sharing price 9.
        Json invited = withPrice(ticketJson("20", {"INVITED-A"}), "/api/prices/9");
        invited["holder"] = Json{{"id", "/api/holders/20"}, {"firstname", "Ann"}, {"lastname", "Lee"}};
        Json refunded = ticketJson("22", {"REFUNDED-1"});
        refunded["isInsuranceRefund"] = true;
        Json expired = ticketJson("23", {"EXPIRED-1"});
        // A month before the virtual time of 1 January 2026, so the ticket has expired although
        // its show's rule is open.
        expired["validityEndAt"] = "2025-12-01T00:00:00Z";
        // GATE-1 is refused only after chooseGateExcludingTicketGate1() has stored the excluding
        // gate price. INVITED-RULES joins the survey of price 9 with show 2, whose two rules are
        // both closed.
        database->insertOrUpdateAllTickets(
            {Ticket::fromJson(invited),
             Ticket::fromJson(withPrice(ticketJson("21", {"INVITED-B"}), "/api/prices/9")),
             Ticket::fromJson(refunded), Ticket::fromJson(expired),
             Ticket::fromJson(withPrice(ticketJson("24", {"GATE-1"}), "/api/prices/8")),
             Ticket::fromJson(ticketJson("25", {"SOON-1"}, "3")),
             Ticket::fromJson(withPrice(ticketJson("26", {"INVITED-RULES"}, "2"), "/api/prices/9"))});
        // Ticket 25 entered ten minutes ago: within the hour, a warning (status 13).
        database->insertOrUpdateAllBarcodeAudits(
            {BarcodeAudit::fromJson(Json{{"id", "/api/barcode_audits/80"},
                                         {"ticket", "/api/tickets/25"},
                                         {"zoneRule", "/api/zone_rules/31"},
                                         {"device", "/api/scan/devices/9"},
                                         {"barcode", "SOON-1"},
                                         {"type", 1},
                                         {"status", 1},
                                         {"compostedAt", "2025-12-31T23:50:00Z"}})});
    }

    // Callers fill this by position: id, label, type. The label is the text that answer() looks
    // for.
    struct OptionRow {
        std::string id, value, type;
    };
    static Survey survey(const std::string& id, const std::string& title,
                         const std::vector<OptionRow>& rows) {
        // Starting from an explicit array keeps a survey without rows an empty list; a default
        // Json would be null.
        Json options = Json::array();
        for (const auto& row : rows) {
            options.push_back(Json{{"@id", row.id}, {"value", row.value}, {"type", row.type}});
        }
        return Survey::fromJson(
            Json{{"@id", id}, {"name", title}, {"title", title}, {"surveyOptions", options}});
    }
    // Takes the ticket by value and returns the changed copy, so the caller's JSON stays as it
    // was. Only the first seat gets the price.
    static Json withPrice(Json ticket, const std::string& price) {
        ticket["seats"][0]["priceIri"] = price;
        return ticket;
    }

    // The controlled zone offers survey Z on the panel, in this mode.
    void zoneSurvey(const std::string& mode) {
        // The qualified name is needed: the local variable `survey` already hides the static
        // function inside its own initializer.
        Json survey = ScanSurveyTest::survey("/api/surveys/Z", "Who comes?",
                                             {{"/api/survey_options/Z1", "Counted", "TEXT"},
                                              {"/api/survey_options/Z2", "Free", "CHOICE"}})
                          .toJson();
        // Zone 5 is the base venue's own zone, stored again under the same id with the whole
        // survey embedded. Call this before openScan, so that the new screen starts from it.
        runTask(
            ServiceLocator::instance()
                .get<ZoneRepositoryInterface>("keyValue")
                ->insert(Zone::fromJson(Json{{"@id", "/api/zones/5"},
                                             {"name", "Main"},
                                             {"surveyZones", {Json{{"survey", survey}, {"mode", mode}}}}})));
    }

    // The gate North, whose price rule excludes the price of ticket GATE-1.
    void chooseGateExcludingTicketGate1() {
        chooseGate("North");
        // The gate price refers to "/api/gates/2", the id that chooseGate() gives every gate, and
        // to price 8, which ticket 24 carries.
        database->insertOrUpdateAllGatePrices(
            {GatePrice::fromJson(Json{{"@id", "/api/gate_prices/1"},
                                      {"gate", "/api/gates/2"},
                                      {"price", Json{{"@id", "/api/prices/8"}}},
                                      {"type", 0}})});
    }

    std::vector<SurveyStamp> surveyStamps() const {
        SQLite::Database file(QDir(documentsFolder()).filePath(MyDatabase::fileName).toStdString());
        // The filter on the device leaves out the entry that SetUp stores for ticket 25 on device
        // 9, so an untouched venue gives an empty list. A row without a ticket or a rule reads as
        // an empty string there.
        SQLite::Statement query(file,
                                "SELECT id, IFNULL(ticket_id, ''), type, barcode, survey_option_id, "
                                "IFNULL(zone_rule_id, '') FROM "
                                "barcode_audits WHERE device_id = '/api/scan/devices/1' ORDER BY rowid");
        std::vector<SurveyStamp> stamps;
        while (query.executeStep()) {
            stamps.push_back({query.getColumn(0).getString(), query.getColumn(1).getString(),
                              query.getColumn(2).getInt64(), query.getColumn(3).getString(),
                              query.getColumn(4).getString(), query.getColumn(5).getString()});
        }
        return stamps;
    }

    // Gives the first visible panel at any depth, or null. Pass `within` when more than one panel
    // may be shown, such as one inside a dialog, to say which is meant.
    SurveyChoiceWidget* surveyPanel(QWidget* within = nullptr) const {
        for (auto* panel : (within ? within : window.get())->findChildren<SurveyChoiceWidget*>()) {
            if (panel->isVisible()) {
                return panel;
            }
        }
        return nullptr;
    }
    // Presses and releases the answer of this label on the survey panel shown (in `within` when given).
    void answer(const QString& label, QWidget* within = nullptr) {
        SurveyChoiceWidget* panel = surveyPanel(within);
        ASSERT_NE(panel, nullptr);
        for (auto* option : panel->optionWidgets()) {
            // The label must match exactly, including case.
            if (option->text() == label) {
                QTest::mouseClick(option, Qt::LeftButton);
                settle();
                (void)QTest::qWaitFor([this] { return !isSearchTicket(); }, 3000);
                settle();
                // Returning at once matters: the click may rebuild the panel, so neither the loop
                // nor `panel` is used after it.
                return;
            }
        }
        FAIL() << "no answer " << label.toStdString();
    }
    QStringList logTexts() const {
        QStringList texts;
        for (auto* log : window->findChildren<QWidget*>(QStringLiteral("surveyLog"))) {
            // Logs that are hidden are skipped, so an empty list means that no log with labels is
            // on display.
            if (!log->isVisible()) {
                continue;
            }
            for (auto* label : log->findChildren<QLabel*>()) {
                texts << label->text();
            }
        }
        return texts;
    }
    static QColor frameEdge(QWidget* panel) {
        const QImage image = panel->grab().toImage();
        // Samples the second pixel from the left at half height, where the frame runs: a grab 200
        // pixels high is read at (1, 100).
        return image.pixelColor(1, image.height() / 2);
    }
    // Checks only that the button exists, and does not wait for a lookup as answer() does; a tap
    // that starts one needs waitForLookup() after it.
    void tap(const QString& name) {
        auto* button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    // Goes through the reader's manager and not the search field, so it also works in layouts that
    // have no field.
    void readerScan(const QString& barcode) {
        ServiceLocator::instance().get<ScanReaderManager>()->emitBarcode(barcode);
        waitForLookup();
    }
    // A decision as the screen's own manager takes it, for the verdict of a ticket with an answer.
    ResultDisplayStatus displayStatusWith(const std::string& optionId) const {
        // A ticket must be on display, since the optional is dereferenced unchecked. The option
        // carries nothing but its id, so the verdict asked for here rests on that id and not on a
        // label or type.
        SurveyOption option;
        option.id = optionId;
        return SurveyManager::getTicketDisplayStatus(&*currentTicket(), &option,
                                                     *ServiceLocator::instance().get<ScanTicketManager>());
    }
};

// Ranges allow for small differences in drawing. (255, 152, 0) passes; the refusal red (217, 49,
// 49) fails on its green part and the admitted green (39, 168, 60) on its red part.
inline bool isOrange(const QColor& colour) {
    return colour.red() > 200 && colour.green() > 100 && colour.green() < 190 && colour.blue() < 80;
}

} // namespace quorvel::test
