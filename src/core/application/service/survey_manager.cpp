/*
 * Finds the survey that belongs to a ticket and works out what an answer does to the ticket's
 * status and display. The analysis looks at the ticket's survey zones first and at its seat prices
 * only when there are no zones. The remaining methods are static and work on their arguments
 * alone. Two of them may write a valid status into the caller's ticket, after asking
 * ScanTicketManager whether the ticket is refused; the two display methods only read it.
 */
#include "core/application/service/survey_manager.h"

#include "core/application/service/scan_ticket_manager.h"
#include "core/domain/enum/ticket_status.h"
#include "core/platform/log.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace quorvel {

namespace {

// The lambda takes unsigned char because std::toupper is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string surveyUpper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The title is used only when the name is absent; a name that is present but empty still wins.
std::string surveyLabel(const Survey& survey) {
    return survey.name.value_or(survey.title.value_or(""));
}

// Only a ticket the decision admitted may turn valid by an answer: a refusal stays a refusal.
bool surveyMayAdmit(const Ticket& ticket, const ScanTicketManager& scanTicketManager) {
    return scanTicketManager.getResultDisplay(ticket) != ResultDisplayStatus::notValid;
}

} // namespace

SurveyManager::SurveyManager(std::shared_ptr<SurveyRepositoryInterface> surveys)
    : _surveys(std::move(surveys)) {}

// The ticket is taken by value so that the copy lives in this coroutine's frame. _analyze() holds
// only a reference to it, which must stay valid while a repository lookup is suspended.
QCoro::Task<SurveyAnalysisResult> SurveyManager::analyzeTicketSurvey(Ticket ticket) {
    log::i("SurveyManager - Analyzing ticket: " + ticket.id);
    try {
        auto analysis = _analyze(ticket);
        // Awaited inside the try block, so that an exception raised after a suspension is caught
        // here too.
        co_return co_await analysis;
    } catch (const std::exception& error) {
        log::e("SurveyManager - Error analyzing ticket survey: " + std::string(error.what()));
    } catch (...) {
        log::e("SurveyManager - Error analyzing ticket survey: unknown error");
    }
    co_return SurveyAnalysisResult::none();
}

// The first survey that qualifies ends the search, so the order of zones and seats decides.
// Non-empty zones always settle the result or throw; the seats are then never looked at.
QCoro::Task<SurveyAnalysisResult> SurveyManager::_analyze(const Ticket& ticket) {
    if (ticket.surveyZones && !ticket.surveyZones->empty()) {
        const auto& zones = *ticket.surveyZones;
        log::i("SurveyManager - Found " + std::to_string(zones.size()) + " survey zones in ticket");
        for (const auto& zone : zones) {
            // One unloaded zone ends the whole analysis, and the caller turns the exception into
            // "none". It matters only if reached: with zones A and null, a stored A is returned as
            // blocking before the null is seen.
            if (!zone || !zone->survey) {
                throw std::runtime_error("a survey zone of the ticket is not loaded");
            }
            auto lookup = _surveys->findOne(zone->survey->id);
            auto found = co_await lookup;
            if (found) {
                log::i("SurveyManager - Blocking survey found via surveyZones: " + surveyLabel(*found) +
                       " (mode: " + zone->mode + ")");
                co_return SurveyAnalysisResult::blocking(std::make_shared<Survey>(std::move(*found)),
                                                         zone->mode, ticket.id);
            }
        }
        // Reached when the repository has none of the zones' surveys. The first zone's own survey
        // is then offered as optional. The loop has already checked every pointer, so `first` and
        // its survey are not null.
        const auto& first = zones.front();
        log::i("SurveyManager - Optional survey found via surveyZones: " + surveyLabel(*first->survey) +
               " (mode: " + first->mode + ")");
        co_return SurveyAnalysisResult::optional(first->survey, first->mode, ticket.id);
    }
    if (ticket.seats && !ticket.seats->empty()) {
        log::i("SurveyManager - Checking " + std::to_string(ticket.seats->size()) +
               " seats for price surveys");
        for (const auto& seat : *ticket.seats) {
            if (!seat) {
                throw std::runtime_error("a seat of the ticket is not loaded");
            }
            if (!seat->price || !seat->price->survey || seat->price->survey->id.empty()) {
                continue;
            }
            const auto& price = *seat->price;
            const std::string mode = price.surveyMode.value_or("");
            log::i("SurveyManager - Found survey in seat price: " + price.survey->id + ", mode: " + mode);
            SurveyPtr survey;
            // A survey that already carries its options is used as it is, which spares a lookup.
            // Without options it is read again by id, and the stored one takes its place.
            if (!price.survey->surveyOptions.empty()) {
                survey = price.survey;
            } else {
                auto lookup = _surveys->findOne(price.survey->id);
                auto found = co_await lookup;
                if (!found) {
                    log::w("SurveyManager - Survey not found in database: " + price.survey->id);
                    // Unlike a zone's survey, one missing here is not offered as optional: the
                    // next seat is tried, and if no seat yields a survey the result is "none".
                    continue;
                }
                survey = std::make_shared<Survey>(std::move(*found));
            }
            log::i("SurveyManager - Blocking survey found via seat price: " + surveyLabel(*survey) +
                   " (mode: " + mode + ")");
            co_return SurveyAnalysisResult::blocking(std::move(survey), mode, ticket.id);
        }
    }
    log::d("SurveyManager - No surveys found for ticket " + ticket.id);
    co_return SurveyAnalysisResult::none();
}

// Both fields must match, in any letter case: type "choice" with mode "Create" gives create, while
// "choice" without a mode gives cancel.
SurveyActionType SurveyManager::getSurveyActionType(const SurveyOption& option) {
    const bool choice = surveyUpper(option.type.value_or("")) == "CHOICE";
    const bool create = surveyUpper(option.surveyMode.value_or("")) == "CREATE";
    return choice && create ? SurveyActionType::create : SurveyActionType::cancel;
}

// Options are matched by id, not by pointer, so a copy of an option passes. Null entries are
// skipped, and a survey without options accepts nothing.
bool SurveyManager::validateSurveyOption(const Survey& survey, const SurveyOption& option) {
    return std::any_of(survey.surveyOptions.begin(), survey.surveyOptions.end(),
                       [&option](const SurveyOptionPtr& own) { return own && own->id == option.id; });
}

void SurveyManager::handlePostSurveyTransition(Ticket* ticket, const std::function<void()>& clear,
                                               const std::function<void(const SurveyZoneList&)>& display,
                                               const SurveyZoneList& list,
                                               const ScanTicketManager& scanTicketManager) {
    // The status is set before the callbacks run, so a callback that looks at the ticket sees the
    // new one. Without a ticket the callbacks still run.
    if (ticket && surveyMayAdmit(*ticket, scanTicketManager)) {
        log::i("SurveyManager - Forcing ticket status to valid");
        ticket->status = TicketStatus::valid;
    }
    // Calling an empty std::function throws std::bad_function_call, so both callbacks are checked
    // and either may be left out.
    if (clear) {
        clear();
    }
    if (display) {
        display(list);
    }
    log::i("SurveyManager - Post-survey transition completed");
}

// The status changes only when the rule list is present and empty. A missing list, a list with
// entries or a refusing verdict leaves it as it was.
void SurveyManager::forceTicketStatusAfterSurvey(Ticket* ticket, const ScanTicketManager& scanTicketManager) {
    if (!ticket) {
        return;
    }
    // A refusal leaves the rule list present and empty too: the verdict tells it apart.
    if (ticket->idxZoneRulesWithRemainingPass && ticket->idxZoneRulesWithRemainingPass->empty() &&
        surveyMayAdmit(*ticket, scanTicketManager)) {
        ticket->status = TicketStatus::valid;
        log::d("SurveyManager - Ticket status forced to valid after survey response (no rules to select)");
    } else {
        log::d("SurveyManager - Ticket status not forced, rule selection needed");
    }
}

SurveyZone SurveyManager::convertSurveyToSurveyZone(SurveyPtr survey, std::string mode) {
    SurveyZone zone;
    zone.survey = std::move(survey);
    zone.mode = std::move(mode);
    zone.displayOrder = 0;
    return zone;
}

// The order of the checks sets their rank. A refused status wins over everything, then a refusing
// verdict, and only after that can an answer change the display. For example, an answered ticket
// with two rules left shows warning, because a rule still has to be chosen; with an empty or
// missing list it shows valid.
ResultDisplayStatus SurveyManager::getTicketDisplayStatus(const Ticket* ticket, const SurveyOption* option,
                                                          const ScanTicketManager& scanTicketManager) {
    if (!ticket) {
        return option ? ResultDisplayStatus::valid : ResultDisplayStatus::warning;
    }
    if (ticket->status == TicketStatus::refused) {
        return ResultDisplayStatus::notValid;
    }
    const auto verdict = scanTicketManager.getResultDisplay(*ticket);
    if (!option || verdict == ResultDisplayStatus::notValid) {
        return verdict;
    }
    const auto& offered = ticket->idxZoneRulesWithRemainingPass;
    return offered && !offered->empty() ? ResultDisplayStatus::warning : ResultDisplayStatus::valid;
}

SurveyStatusText SurveyManager::getStatusText(const Ticket* ticket, const SurveyOption* option,
                                              bool surveyPending) {
    if (!ticket) {
        return SurveyStatusText::valid;
    }
    if (surveyPending) {
        return SurveyStatusText::surveyPending;
    }
    const auto status = ticket->status.value_or(-1);
    const auto& read = ticket->barcodeRead;
    // A read without a status counts as status 0 and so as active; having no read at all does not.
    const bool readActive = read && read->status.value_or(0) == 0;
    // A valid ticket that meets none of the inner conditions falls through to the checks below.
    // With a read of status 1 and no proof required, for example, it ends as canceled.
    if (status == TicketStatus::valid) {
        if (readActive) {
            return SurveyStatusText::valid;
        }
        if (ticket->isPriceProofRequired == true) {
            return SurveyStatusText::proof;
        }
        if (option && !read) {
            return SurveyStatusText::valid;
        }
    }
    if (status == TicketStatus::markedDown) {
        return SurveyStatusText::markedDown;
    }
    // Tested before the refusal by rules, so a read with status 1 shows canceled even when the
    // rules refused the ticket.
    if (TicketStatus::isWithdrawn(status) || (read && read->status == 1)) {
        return SurveyStatusText::canceled;
    }
    if (TicketStatus::isRefusedByRules(status)) {
        return SurveyStatusText::notValid;
    }
    return status == TicketStatus::allPassed ? SurveyStatusText::allPassed : SurveyStatusText::unknown;
}

} // namespace quorvel
