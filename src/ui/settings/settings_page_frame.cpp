/*
 * Lays out a settings page as a heading, a sideways scrolling row of tab buttons and a scrolling
 * list of rows, and replaces these parts rather than updating them. Pressing a tab only calls the
 * page's callback: the frame changes nothing until the page calls setCurrentTab and setRows. Focus
 * is recorded per tab value in _tabFocus, so it outlives the buttons. When the window changes to
 * another layout kind, the heading is rebuilt and a signal lets the page supply its rows again.
 */
#include "ui/settings/settings_page_frame.h"

#include "ui/common/breadcrumb_widget.h"
#include "ui/common/control_scroll_area.h"
#include "ui/common/plain_label.h"
#include "ui/common/tab_button_widget.h"
#include "ui/common/window_size_watch.h"
#include "ui/settings/setting_section_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorvel {

namespace {
constexpr int kRowGap = 8;
constexpr int kSectionGap = 16;
} // namespace

SettingsPageFrame::SettingsPageFrame(const QString& pageTitle, QList<Tab> tabs, int currentTab,
                                     std::function<void(int)> onTabPressed, QWidget* parent)
    : QWidget(parent), _pageTitle(pageTitle), _tabs(std::move(tabs)), _currentTab(currentTab),
      _onTabPressed(std::move(onTabPressed)) {
    setObjectName(QStringLiteral("settingsPageFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 0);
    layout->setSpacing(12);
    _headingSlot = new QVBoxLayout;
    _headingSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(_headingSlot);

    _tabsScroll = newControlScrollArea(this);
    _tabsScroll->setObjectName(QStringLiteral("settingsTabsScroll"));
    _tabsScroll->setFrameShape(QFrame::NoFrame);
    _tabsScroll->setWidgetResizable(true);
    _tabsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _tabsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _tabsScroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _tabsScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    layout->addWidget(_tabsScroll);

    _rowsScroll = newControlScrollArea(this);
    _rowsScroll->setObjectName(QStringLiteral("settingsRowsScroll"));
    _rowsScroll->setFrameShape(QFrame::NoFrame);
    _rowsScroll->setWidgetResizable(true);
    _rowsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("settingsRows"));
    _rowsLayout = new QVBoxLayout(list);
    _rowsLayout->setContentsMargins(0, 0, 0, 20);
    _rowsLayout->setSpacing(0);
    // This stretch stays the last item of the layout for good: it holds a short list at the top,
    // and setRows inserts everything before it.
    _rowsLayout->addStretch(1);
    _rowsScroll->setWidget(list);
    layout->addWidget(_rowsScroll, 1);

    // _kind is still mobile at this point, so the first heading is the plain title; _followLayout
    // replaces it once it finds another kind.
    _rebuildHeading();
    _rebuildTabs(true);
    new WindowSizeWatch(this, [this] { _followLayout(); });
}

// Gives an empty text when no tab carries the current value; the breadcrumb then gets an empty
// second part.
QString SettingsPageFrame::_currentLabel() const {
    for (const Tab& tab : _tabs) {
        if (tab.value == _currentTab)
            return tab.label;
    }
    return {};
}

void SettingsPageFrame::setCurrentTab(int tab) {
    _currentTab = tab;
    _rebuildHeading();
    _rebuildTabs(false);
}

void SettingsPageFrame::_rebuildHeading() {
    // Deleting the old heading also takes it out of the layout, so the slot holds one heading at a
    // time.
    if (_heading)
        delete _heading;
    if (_kind == ResponsiveLayout::Kind::mobile) {
        auto* title = new PlainLabel(_pageTitle, this);
        title->setObjectName(QStringLiteral("settingsPageTitle"));
        title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: 700; color: #333333;"));
        _heading = title;
    } else {
        _heading = new BreadcrumbWidget({_pageTitle, _currentLabel()}, this);
    }
    _headingSlot->addWidget(_heading);
}

// Builds a complete new row, marks the old one as retiring, swaps them and only then restores the
// focus. The focused tab is read from _tabFocus first, with -1 for none, before new buttons can
// change the map.
void SettingsPageFrame::_rebuildTabs(bool autofocusFirst) {
    // The focus belongs to a tab, not to its button: the rebuilt button of that tab takes it back.
    int focusedTab = -1;
    for (auto it = _tabFocus.cbegin(); it != _tabFocus.cend(); ++it) {
        if (it.value())
            focusedTab = it.key();
    }
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("settingsTabRow"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 2, 0, 2);
    rowLayout->setSpacing(10);
    TabButtonWidget* refocus = nullptr;
    for (int i = 0; i < _tabs.size(); ++i) {
        const Tab& tab = _tabs.at(i);
        const int value = tab.value;
        auto* button = new TabButtonWidget(
            value, _currentTab, tab.label,
            [this, value] {
                if (_onTabPressed)
                    _onTabPressed(value);
            },
            _tabFocus.value(value, false), autofocusFirst && i == 0, row);
        button->setObjectName(tab.objectName);
        connect(button, &TabButtonWidget::focusChanged, this, [this, value, button](bool hasFocus) {
            // A button deleted by a rebuild loses the focus without the agent moving it.
            if (!hasFocus && sender() && sender()->property("retiring").toBool())
                return;
            _tabFocus[value] = hasFocus;
            // The selected tab's text turns dark on the grey of the focus: white on it could not be read.
            button->setFocusedFlag(hasFocus);
        });
        if (value == focusedTab)
            refocus = button;
        rowLayout->addWidget(button);
    }
    rowLayout->addStretch(1);
    // Has to come before setWidget, which deletes the former row. If tab 2 had the focus, its
    // dying button may report the loss; the mark makes the handler above ignore it, so
    // _tabFocus[2] stays true.
    if (_tabRow) {
        _tabRow->setProperty("retiring", true);
        for (QObject* child : _tabRow->children())
            child->setProperty("retiring", true);
    }
    _tabsScroll->setWidget(row);
    _tabRow = row;
    // Leaves room for the horizontal scroll bar below the buttons, so that they are not cut off
    // when it appears.
    _tabsScroll->setFixedHeight(row->sizeHint().height() +
                                _tabsScroll->horizontalScrollBar()->sizeHint().height());
    if (refocus)
        refocus->setFocus(Qt::OtherFocusReason);
}

void SettingsPageFrame::setRows(const QList<QWidget*>& rows) {
    // Deleting the widgets also removes their layout items, which leaves the gaps and the stretch.
    // A row already destroyed elsewhere reads as null here, and deleting null does nothing.
    for (const QPointer<QWidget>& row : std::as_const(_rows))
        delete row;
    _rows.clear();
    // Remove the gaps, keep the closing stretch.
    while (_rowsLayout->count() > 1) {
        QLayoutItem* item = _rowsLayout->takeAt(0);
        // takeAt hands the item over to the caller, so it has to be deleted here.
        delete item;
    }
    // Counts layout positions, not rows, because gaps take positions too. For a row, a section and
    // a row: row at 0, gap of 16 at 1, section at 2, gap of 8 at 3, row at 4, and the stretch ends
    // up at 5.
    int at = 0;
    for (int i = 0; i < rows.size(); ++i) {
        QWidget* row = rows.at(i);
        if (i > 0) {
            const bool section = qobject_cast<SettingSectionWidget*>(row) != nullptr;
            _rowsLayout->insertSpacing(at++, section ? kSectionGap : kRowGap);
        }
        _rowsLayout->insertWidget(at++, row);
        _rows.append(row);
    }
}

void SettingsPageFrame::_followLayout() {
    if (ResponsiveLayout::kindOf(this) == _kind)
        return;
    // Stored before the heading is rebuilt and the signal sent, because both _rebuildHeading and
    // the page's answer read the kind.
    _kind = ResponsiveLayout::kindOf(this);
    _rebuildHeading();
    emit layoutKindChanged();
}

} // namespace quorvel
