/*
 * Shows one setting as a card with its title and chosen label, and lets the user change it through
 * a bottom sheet of radio buttons. A tap builds new sheet content from the current selection. A
 * click on a radio button travels through the button group's id, which is the label's position, to
 * _choose, which stores it, redraws the card, closes the sheet and reports to the callback. The
 * page's own index arrives through setSelectedIndex and is remembered apart from the user's
 * choice.
 */
#include "ui/settings/settings_modal_selector_widget.h"

#include "ui/common/bottom_sheet.h"
#include "ui/common/choice_arrows.h"
#include "ui/common/control_scroll_area.h"
#include "ui/common/plain_label.h"
#include "ui/common/svg_icon.h"
#include "ui/settings/setting_row_texts.h"
#include "ui/theme/custom_theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kChooserArrowBox = 32;

QLabel* chooserArrow(QWidget* parent) {
    auto* arrow = new PlainLabel(parent);
    arrow->setObjectName(QStringLiteral("settingChooserArrow"));
    arrow->setFixedSize(kChooserArrowBox, kChooserArrowBox);
    arrow->setAlignment(Qt::AlignCenter);
    arrow->setPixmap(
        svg_icon::pixmap(QStringLiteral("assets/icones/arrow_down.svg"), 20, CustomTheme::white));
    arrow->setStyleSheet(QStringLiteral("background: #0F999A; border-radius: 6px;"));
    return arrow;
}

} // namespace

SettingsModalSelectorWidget::SettingsModalSelectorWidget(const QStringList& labels, int selectedIndex,
                                                         const QString& section, const QString& title,
                                                         const std::optional<QString>& description,
                                                         std::function<void(int)> onSelected, QWidget* parent)
    : SettingCard(true, parent), _labels(labels), _givenIndex(selectedIndex), _selectedValue(selectedIndex),
      _section(section), _title(title), _description(description), _onSelected(std::move(onSelected)) {
    setObjectName(QStringLiteral("settingChooser"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(setting_row_texts::title(title, 15, this));
    _label = new PlainLabel(this);
    _label->setObjectName(QStringLiteral("settingChosenLabel"));
    _label->setWordWrap(true);
    _label->setStyleSheet(QStringLiteral("color: #0F999A; font-size: 16px; font-weight: 500;"));
    texts->addWidget(_label);
    layout->addLayout(texts, 1);
    layout->addWidget(chooserArrow(this), 0, Qt::AlignVCenter);
    // Needs _label, so it can run only once the label has been created.
    _showSelection();
    connect(this, &SettingCard::tapped, this, &SettingsModalSelectorWidget::_openSheet);
}

QString SettingsModalSelectorWidget::shownLabel() const {
    return _label->text();
}

// The new index is compared with the last one the page gave, not with the selection. If the page
// gave 1 and the user then picked 2, a page that repeats 1 while refreshing leaves the pick in
// place, while 2 is taken and brings both fields together. The callback is not called from here.
void SettingsModalSelectorWidget::setSelectedIndex(int index) {
    if (index == _givenIndex)
        return;
    _givenIndex = index;
    _selectedValue = index;
    _showSelection();
}

void SettingsModalSelectorWidget::_showSelection() {
    // A stored index written elsewhere may lie outside the labels: nothing is shown then.
    const bool known = _selectedValue >= 0 && _selectedValue < _labels.size();
    // at() needs an index inside the list, hence the range test first: with four labels, 0 to 3
    // show their text, while -1 and 4 clear it.
    _label->setText(known ? _labels.at(_selectedValue) : QString());
}

// _sheet is a QPointer and turns null by itself when the sheet is destroyed, so a second tap does
// nothing while a sheet exists and a later tap opens a new one.
void SettingsModalSelectorWidget::_openSheet() {
    if (_sheet)
        return;
    QWidget* content = _buildSheetContent();
    _sheet = BottomSheet::open(content, this);
    // _buildSheetContent returns only the panel, so the group is looked up by type; the search is
    // recursive and reaches it below the scroll area.
    if (auto* options = content->findChild<QButtonGroup*>())
        ChoiceArrows::focusChosen(*options);
}

QWidget* SettingsModalSelectorWidget::_buildSheetContent() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("settingChooserSheet"));
    // The id selector keeps the white background and round corners on the panel itself; a rule
    // without it would also reach the child widgets.
    panel->setStyleSheet(
        QStringLiteral("#settingChooserSheet { background: white; border-top-left-radius: 20px; "
                       "border-top-right-radius: 20px; }"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 10, 20, 20);
    layout->setSpacing(8);

    auto* handle = new QFrame(panel);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #D8D8D8; border-radius: 2px;"));
    layout->addWidget(handle, 0, Qt::AlignHCenter);

    auto* section = new PlainLabel(_section, panel);
    section->setObjectName(QStringLiteral("settingChooserSection"));
    section->setStyleSheet(QStringLiteral("color: #0F999A; font-size: 14px; font-weight: 600;"));
    layout->addWidget(section);
    layout->addWidget(setting_row_texts::title(_title, 16, panel));
    if (_description) {
        auto* line = new QHBoxLayout;
        auto* icon = new PlainLabel(QStringLiteral("i"), panel);
        icon->setFixedSize(16, 16);
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("color: #757575; border: 1px solid #757575; border-radius: 8px; "
                                           "font-size: 11px; font-weight: 700;"));
        line->addWidget(icon, 0, Qt::AlignTop);
        line->addWidget(setting_row_texts::description(*_description, 13, panel), 1);
        layout->addLayout(line);
    }

    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    // Owned by the rows widget, so the group goes away with the sheet's content.
    auto* group = new QButtonGroup(rows);
    for (int position = 0; position < _labels.size(); ++position) {
        auto* row = new QRadioButton(_labels.at(position), rows);
        row->setObjectName(QStringLiteral("settingChoice%1").arg(position));
        row->setChecked(position == _selectedValue);
        row->setStyleSheet(QStringLiteral("QRadioButton { font-size: 15px; padding: 8px 0; color: #333333; }"
                                          "QRadioButton::indicator:checked { background: #0F999A; "
                                          "border: 2px solid #0F999A; border-radius: 7px; }"));
        // The explicit id makes the group report the position itself. Without it Qt would hand out
        // negative ids, which _choose refuses.
        group->addButton(row, position);
        rowsLayout->addWidget(row);
    }
    // idClicked answers clicks, not the setChecked calls above, so marking the current row while
    // building reports nothing. With the card as context, the connection also ends when the card
    // is destroyed.
    connect(group, &QButtonGroup::idClicked, this, [this](int position) { _choose(position); });
    ChoiceArrows::apply(*group);
    auto* scroll = newControlScrollArea(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    rows->setObjectName(QStringLiteral("settingChoices"));
    rows->setStyleSheet(QStringLiteral("#settingChoices { background: white; }"));
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);
    return panel;
}

// _givenIndex is left alone here, which is how setSelectedIndex can tell a repeated page index
// from a new one. Picking the row that is already chosen still closes the sheet and is reported
// again.
void SettingsModalSelectorWidget::_choose(int position) {
    if (position < 0 || position >= _labels.size())
        return;
    _selectedValue = position;
    _showSelection();
    if (_sheet)
        BottomSheet::closeSheetOf(_sheet);
    // Last: the page may rebuild its rows, this one included, on the report.
    if (_onSelected)
        _onSelected(position);
}

} // namespace quorvel
