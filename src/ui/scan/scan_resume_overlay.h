#pragma once

#include "core/application/service/config_resume.h"
#include "ui/shell/all_access_config_resume_widget.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

// The configuration résumé of the scan screen, lying over the screen's other parts at a place of its own.
// While it is open a dark veil covers the rest of the screen, and a tap on the veil or Escape closes it; it
// takes the focus as it opens, so Escape reaches it. While it is closed the overlay covers the résumé alone,
// so the screen under it takes its own taps. Open, the controls under the veil are no Tab stops: Tab, from
// wherever it comes, goes on past them; closed, the screen's Tab chain is as it was.
class ScanResumeOverlay : public QWidget {
    Q_OBJECT
public:
    // `onExpandedChanged` hears each opening and closing asked here (the header, the veil); the screen keeps
    // the flag and gives it back through setExpanded. The configuration is painted as given; none yet, a
    // loading ring until setResume.
    ScanResumeOverlay(std::optional<ConfigResume> resume,
                      std::function<void(bool expanded)> onExpandedChanged, bool expanded, QWidget* screen);

    void setResume(ConfigResume resume);
    // The résumé's place in the screen: its top-left corner, and the room left free at the right and below.
    void setPlace(QPoint topLeft, int rightMargin, int bottomMargin);
    void setExpanded(bool expanded);
    bool isExpanded() const;
    AllAccessConfigResumeWidget* resume() const { return _resume; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    void _focusHeader();
    // Whether the open résumé's veil lies over `control`: a part of the screen outside the résumé.
    bool _isCovered(const QWidget& control) const;
    // The next Tab stop after `from` (before it, going back) that the veil leaves free; none: nullptr.
    QWidget* _nextFreeStop(QWidget& from, bool forward) const;

    std::function<void(bool)> _onExpandedChanged;
    AllAccessConfigResumeWidget* _resume;
    QPoint _topLeft;
    int _rightMargin = 0;
    int _bottomMargin = 0;
    bool _shownExpanded = false;
};

} // namespace quorvel
