#pragma once

#include "ui/common/responsive_layout.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace quorvel {

// What the two settings pages share: the heading (the page title on a phone, a breadcrumb of the page and
// its current tab otherwise), one scrolling row of tab buttons, and the scrolling list of the current tab's
// rows (rows 8 apart, sections 16 apart). The page gives the rows; the frame tells it when a tab is pressed
// and when the layout changes.
class SettingsPageFrame : public QWidget {
    Q_OBJECT
public:
    struct Tab {
        int value;
        QString label;
        QString objectName;
    };

    SettingsPageFrame(const QString& pageTitle, QList<Tab> tabs, int currentTab,
                      std::function<void(int)> onTabPressed, QWidget* parent = nullptr);

    int currentTab() const { return _currentTab; }
    // Marks `tab` as current and redraws the heading and the tab row; the focus stays on the tab that had it.
    void setCurrentTab(int tab);
    // Replaces the rows shown (the old ones are deleted).
    void setRows(const QList<QWidget*>& rows);
    ResponsiveLayout::Kind kind() const { return _kind; }
    // Whether the button of `tab` has the keyboard focus.
    bool tabHasFocus(int tab) const { return _tabFocus.value(tab, false); }

signals:
    void layoutKindChanged();

private:
    void _followLayout();
    void _rebuildHeading();
    void _rebuildTabs(bool autofocusFirst);
    QString _currentLabel() const;

    QString _pageTitle;
    QList<Tab> _tabs;
    int _currentTab;
    std::function<void(int)> _onTabPressed;
    QMap<int, bool> _tabFocus;
    ResponsiveLayout::Kind _kind = ResponsiveLayout::Kind::mobile;

    QVBoxLayout* _headingSlot;
    QPointer<QWidget> _heading;
    QScrollArea* _tabsScroll;
    QPointer<QWidget> _tabRow;
    QScrollArea* _rowsScroll;
    QVBoxLayout* _rowsLayout;
    QList<QPointer<QWidget>> _rows;
};

} // namespace quorvel
