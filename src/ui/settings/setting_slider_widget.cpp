/*
 * Maps slider positions to a fixed list of values and shows the current value in a coloured badge.
 * A move of the thumb reaches _onPosition, which looks up the value, redraws and then reports it.
 * The window width decides separately whether the slider fills the row or keeps a fixed, centred
 * width.
 */
#include "ui/settings/setting_slider_widget.h"

#include "ui/common/plain_label.h"
#include "ui/common/window_size_watch.h"
#include "ui/settings/setting_row_texts.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace quorvel {

namespace {
constexpr int kSliderBadgeWidth = 60;
const QColor kSliderIdleGrey(0x9E, 0x9E, 0x9E);
} // namespace

// The index is found in _values, which works because that member is declared, and so initialised,
// first. A value not in the list gives -1, raised to 0: with 0, 5, 10 and a stored 7 the thumb
// stands at position 0 and the badge shows 7.
SettingSliderWidget::SettingSliderWidget(QList<int> values, int storedValue, const QString& title,
                                         const QString& description, std::function<void(int)> onChanged,
                                         QWidget* parent)
    : SettingCard(false, parent), _values(std::move(values)), _selectedValue(storedValue),
      _selectedIndex(std::max<qsizetype>(0, _values.indexOf(storedValue))), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("settingSlider"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(4);
    layout->addWidget(setting_row_texts::title(title, 16, this));
    layout->addWidget(setting_row_texts::description(description, 13, this));

    _row = new QHBoxLayout;
    _row->setSpacing(12);
    _badge = new PlainLabel(this);
    _badge->setObjectName(QStringLiteral("settingSliderBadge"));
    // A fixed width keeps the slider from shifting when the number gains or loses a digit.
    _badge->setFixedWidth(kSliderBadgeWidth);
    _badge->setAlignment(Qt::AlignCenter);
    _slider = new QSlider(Qt::Horizontal, this);
    _slider->setObjectName(QStringLiteral("settingSliderControl"));
    // Three values give the range 0 to 2; an empty list gives 0 to 0 instead of a negative
    // maximum.
    _slider->setRange(0, std::max<int>(0, int(_values.size()) - 1));
    _slider->setSingleStep(1);
    _slider->setPageStep(1);
    _slider->setTracking(true);
    // Set before valueChanged is connected, so building the row reports nothing and an unlisted
    // stored value is not overwritten.
    _slider->setValue(_selectedIndex);
    _row->addWidget(_badge);
    _row->addWidget(_slider, 1);
    layout->addLayout(_row);
    _redraw();
    connect(_slider, &QSlider::valueChanged, this, &SettingSliderWidget::_onPosition);
    new WindowSizeWatch(this, [this] { _fitToWindow(); });
}

QString SettingSliderWidget::badgeText() const {
    return _badge->text();
}

QColor SettingSliderWidget::badgeColor() const {
    // Depends on the value, not the position: 0 is grey wherever it stands in the list.
    return _selectedValue != 0 ? CustomTheme::teal : kSliderIdleGrey;
}

void SettingSliderWidget::_onPosition(int position) {
    // Also covers an empty list, where even position 0 has no value.
    if (position < 0 || position >= _values.size())
        return;
    _selectedIndex = position;
    _selectedValue = _values.at(position);
    _redraw();
    if (_onChanged)
        _onChanged(_selectedValue);
}

void SettingSliderWidget::_redraw() {
    const QString colour = badgeColor().name();
    _badge->setText(QString::number(_selectedValue));
    _badge->setStyleSheet(QStringLiteral("background: %1; color: white; font-weight: 700; font-size: 14px; "
                                         "border-radius: 8px; padding: 4px 0;")
                              .arg(colour));
    // The handle reaches 7 pixels beyond the 6-pixel groove on both sides, so it is 20 high; with
    // its width of 20 and radius of 10 it is a circle.
    _slider->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { height: 6px; background: #E0E0E0; border-radius: 3px; }"
                       "QSlider::sub-page:horizontal { background: %1; border-radius: 3px; }"
                       "QSlider::handle:horizontal { background: %1; width: 20px; margin: -7px 0; "
                       "border-radius: 10px; }")
            .arg(colour));
}

void SettingSliderWidget::_fitToWindow() {
    const int windowWidth = window()->width();
    // A window 899 wide gets the filling slider, one 900 wide the fixed one.
    if (windowWidth < kNarrowWindowWidth) {
        // Both limits must be released, because setFixedWidth in the other branch set them to the
        // same number and the slider could not stretch otherwise.
        _slider->setMinimumWidth(0);
        _slider->setMaximumWidth(QWIDGETSIZE_MAX);
        _row->setAlignment(Qt::Alignment());
        _row->setStretchFactor(_slider, 1);
    } else {
        _slider->setFixedWidth(kWideSliderWidth);
        _row->setAlignment(Qt::AlignHCenter);
        // Without stretch the row leaves the spare width outside the badge and slider, so they can
        // stand centred together.
        _row->setStretchFactor(_slider, 0);
    }
}

} // namespace quorvel
