/*
 * Takes the panel's input in two parts: the actions once, at construction, and the state as a
 * whole at each setState. Nothing carries over from one state to the next, so a caller fills in
 * every field that differs from its default.
 */
#pragma once

#include "core/domain/enum/result_display_stamp_status.h"
#include "core/domain/enum/result_display_status.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace quorvel {

struct Ticket;

// The result of the scan on display: the verdict's colour, the status, and the agent's actions on it.
class ScanResultPanelWidget : public QWidget {
    Q_OBJECT
public:
    // Any of these may be empty: its button then does nothing when pressed.
    struct Actions {
        std::function<void()> stamp;
        std::function<void()> validateOfflineEntry;
        std::function<void()> markDown;
    };
    // The defaults describe the starting screen, with no ticket and no button.
    struct State {
        // Borrowed: setState reads it during the call and does not keep it, so it need only live
        // that long.
        const Ticket* ticket = nullptr;
        ResultDisplayStatus verdict = ResultDisplayStatus::notValid;
        ResultDisplayStampStatus stampOutcome = ResultDisplayStampStatus::unknown;
        bool isStartingScreen = true;
        bool isSearchTicket = false;
        bool isAutoStamped = false;
        bool offlineEntryShown = false;
        bool offlineEntryValidated = false;
        bool markDownOffered = false;
    };

    explicit ScanResultPanelWidget(Actions actions, QWidget* parent = nullptr);
    void setState(const State& state);

    static QColor colourOf(ResultDisplayStatus verdict);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Actions _actions;
    // The fill chosen by the last setState, white before the first.
    QColor _colour;
    QLabel* _status;
    QLabel* _detail;
    QPushButton* _stamp;
    QPushButton* _validate;
    QPushButton* _markDown;
};

} // namespace quorvel
