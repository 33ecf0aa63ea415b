#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <tuple>

namespace quorvel {

class ScanSession;
struct SurveyOption;

// The surveys' side of the desktop scan screen: the zone's survey panel over the log of the answers given.
class ScanSurveyColumn : public QWidget {
    Q_OBJECT
public:
    using OnAnswer = std::function<void(const SurveyOption&)>;

    ScanSurveyColumn(ScanSession& session, OnAnswer onAnswer, QWidget* parent = nullptr);

    // Builds the panel and log again when the session's surveys, their highlight or the pending answer
    // changed.
    void refresh();

    // The zone's survey panel as the session shows it, for this column or a dialog.
    static QWidget* newPanel(ScanSession& session, OnAnswer onAnswer, QWidget* parent);

private:
    ScanSession& _session;
    OnAnswer _onAnswer;
    std::optional<std::tuple<std::uint64_t, bool, bool>> _built;
};

} // namespace quorvel
