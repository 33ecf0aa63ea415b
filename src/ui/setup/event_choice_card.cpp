#include "ui/setup/event_choice_card.h"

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
    : QFrame(parent), _selected(selected), _external(externallyChecked), _strip(new QFrame(this)),
      _box(new EventCheckBox(look.boxSide, Qt::white, CustomTheme::teal, _strip)),
      _ext(new QLabel(QStringLiteral("Ext"), _strip)) {
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(look.height);
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("choiceCard", true);
    setStyleSheet(QStringLiteral("QFrame[choiceCard=\"true\"] { background: white; border-radius: 8px; }"
                                 "QLabel { background: transparent; color: %1; }"
                                 "QLabel#choiceCardVenue, QLabel#choiceCardDate { font-size: 14px; }"
                                 "QLabel#choiceCardExt { font-weight: bold; font-size: 15px; color: white; }")
                      .arg(CustomTheme::textDark.name()));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* text = new QVBoxLayout;
    text->setContentsMargins(14, 8, 10, 8);
    text->setSpacing(4);
    auto* name = new FittedNameLabel(lines.name, 18, 2, this);
    name->setObjectName(QStringLiteral("choiceCardName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    text->addWidget(name, 1);
    if (!lines.venue.isEmpty()) {
        auto* venue = new ElidedLabel(lines.venue, this);
        venue->setObjectName(QStringLiteral("choiceCardVenue"));
        text->addLayout(chosenTileIconRow(this, QStringLiteral("assets/icones/location.svg"), venue));
    }
    auto* date =
        new QLabel(lines.date ? chosenTileDateText(this, *lines.date) : S::of(this).dateNotAvailable(), this);
    date->setObjectName(QStringLiteral("choiceCardDate"));
    text->addLayout(chosenTileIconRow(this, QStringLiteral("assets/icones/calendar.svg"), date));
    row->addLayout(text, 1);

    _strip->setObjectName(QStringLiteral("choiceCardStrip"));
    _strip->setFixedWidth(look.stripWidth);
    _strip->setAttribute(Qt::WA_StyledBackground, true);
    auto* stripLayout = new QVBoxLayout(_strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    _box->setObjectName(QStringLiteral("choiceCardBox"));
    _ext->setObjectName(QStringLiteral("choiceCardExt"));
    _ext->setAlignment(Qt::AlignCenter);
    stripLayout->addWidget(_box, 0, Qt::AlignCenter);
    stripLayout->addWidget(_ext, 0, Qt::AlignCenter);
    row->addWidget(_strip);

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

void EventChoiceCard::refreshStrip() {
    _strip->setStyleSheet(
        QStringLiteral("QFrame#choiceCardStrip { background: %1; border-top-right-radius: 8px;"
                       " border-bottom-right-radius: 8px; }")
            .arg((_selected ? CustomTheme::teal : kChoiceStripGrey).name()));
    _box->setTicked(_selected);
    const bool showExt = _external && !_selected;
    _box->setVisible(!showExt);
    _ext->setVisible(showExt);
}

} // namespace quorvel
