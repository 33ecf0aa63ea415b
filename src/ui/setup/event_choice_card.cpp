/*
 * Builds a card for one choice: name, venue and date on the left, and on the right a strip with
 * either a check box or "Ext". The layout is fixed in the constructor, while the look of the strip
 * depends on _selected and _external; setSelected() changes the first, and refreshStrip() then
 * brings the strip's widgets and the painted background in line.
 */
#include "ui/setup/event_choice_card.h"

#include "ui/common/plain_label.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/localization.h"
#include "ui/setup/chosen_tile.h"
#include "ui/setup/elided_label.h"
#include "ui/setup/event_check_box.h"
#include "ui/setup/fitted_name_label.h"
#include "ui/theme/custom_theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr qreal kChoiceDimmedOpacity = 0.6;
const QColor kChoiceStripGrey{0xE0, 0xE0, 0xE0};

} // namespace

EventChoiceCard::EventChoiceCard(const Look& look, const Lines& lines, bool selected, bool externallyChecked,
                                 QWidget* parent)
    : QFrame(parent), _selected(selected), _external(externallyChecked), _strip(new QWidget(this)),
      _box(new EventCheckBox(look.boxSide, Qt::white, CustomTheme::teal, _strip)),
      _ext(new PlainLabel(QStringLiteral("Ext"), _strip)) {
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(look.height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* text = new QVBoxLayout;
    text->setContentsMargins(14, 8, 10, 8);
    text->setSpacing(4);
    auto* name = new FittedNameLabel(lines.name, 18, 2, this);
    name->setObjectName(QStringLiteral("choiceCardName"));
    setTileText(name, 18, true, CustomTheme::textDark);
    text->addWidget(name, 1);
    // An empty venue leaves out the whole row, icon included, while a missing date keeps its row
    // and says so in words.
    if (!lines.venue.isEmpty()) {
        auto* venue = new ElidedLabel(lines.venue, this);
        venue->setObjectName(QStringLiteral("choiceCardVenue"));
        setTileText(venue, 14, false, CustomTheme::textDark);
        text->addLayout(chosenTileIconRow(this, QStringLiteral("assets/icones/location.svg"), venue));
    }
    auto* date = new PlainLabel(
        lines.date ? chosenTileDateText(this, *lines.date) : S::of(this).dateNotAvailable(), this);
    date->setObjectName(QStringLiteral("choiceCardDate"));
    setTileText(date, 14, false, CustomTheme::textDark);
    text->addLayout(chosenTileIconRow(this, QStringLiteral("assets/icones/calendar.svg"), date));
    row->addLayout(text, 1);

    _strip->setObjectName(QStringLiteral("choiceCardStrip"));
    _strip->setFixedWidth(look.stripWidth);
    auto* stripLayout = new QVBoxLayout(_strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    _box->setObjectName(QStringLiteral("choiceCardBox"));
    _ext->setObjectName(QStringLiteral("choiceCardExt"));
    // Black on the grey strip: the card is drawn dimmed, and white would all but vanish there.
    setTileText(_ext, 15, true, QColor(Qt::black));
    _ext->setAlignment(Qt::AlignCenter);
    stripLayout->addWidget(_box, 0, Qt::AlignCenter);
    stripLayout->addWidget(_ext, 0, Qt::AlignCenter);
    row->addWidget(_strip);

    // The effect covers the card with all its children and is set once, so an external card stays
    // dimmed even when selected.
    if (_external) {
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(kChoiceDimmedOpacity);
        setGraphicsEffect(effect);
    }
    refreshStrip();
}

void EventChoiceCard::setSelected(bool selected) {
    if (_selected == selected)
        return;
    _selected = selected;
    refreshStrip();
}

// Box and "Ext" take turns in the centre of the strip, since a hidden widget takes no room in a
// layout. "Ext" shows only while an external card is not selected; once selected, it shows the
// ticked box like the others.
void EventChoiceCard::refreshStrip() {
    update();
    _box->setTicked(_selected);
    const bool showExt = _external && !_selected;
    _box->setVisible(!showExt);
    _ext->setVisible(showExt);
}

void EventChoiceCard::paintEvent(QPaintEvent*) {
    // The strip's colour belongs to the card's own painting, which gets the strip's width for it,
    // so refreshStrip() has to call update() for a new selection to show.
    paintTileCard(*this, false, _strip->width(), _selected ? CustomTheme::teal : kChoiceStripGrey);
}

} // namespace quorvel
