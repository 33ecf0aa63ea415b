/*
 * Builds one labelled input line, with a leading icon if it has an asset and, for a secret field,
 * an eye action that toggles the echo mode. The constructor creates the eye and then calls
 * setTextVisible, which owns the three things that must agree: the flag, the echo mode and the
 * eye's icon. Clicks on the eye come back through that same method.
 */
#include "ui/setup/login_field_widget.h"

#include "ui/common/plain_label.h"
#include "ui/common/svg_icon.h"
#include "ui/theme/custom_theme.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kLoginFieldIconSize = 22;
constexpr int kLoginFieldHeight = 48;

QIcon loginFieldIcon(const QString& asset, const QColor& colour, qreal ratio) {
    return QIcon(svg_icon::pixmap(asset, kLoginFieldIconSize, colour, ratio));
}

} // namespace

LoginFieldWidget::LoginFieldWidget(const Options& options, QWidget* parent)
    : QWidget(parent), _edit(new QLineEdit(this)), _secret(options.secret) {
    // The parts take their names from the field's: loginField gives loginFieldBox and
    // loginFieldLabel, and a secret passwordField also gives passwordFieldEye and
    // passwordFieldEyeButton.
    setObjectName(options.fieldName + QStringLiteral("Box"));
    auto* label = new PlainLabel(options.label, this);
    label->setObjectName(options.fieldName + QStringLiteral("Label"));
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(CustomTheme::hintGrey.name()));

    _edit->setObjectName(options.fieldName);
    _edit->setMinimumHeight(kLoginFieldHeight);
    _edit->setInputMethodHints(options.keypad);
    _edit->setStyleSheet(
        QStringLiteral("QLineEdit { font-size: 16px; padding: 0 6px; border: 1px solid %1; "
                       "border-radius: 4px; background: white; color: %2; }"
                       "QLineEdit:focus { border: 2px solid %3; }")
            .arg(CustomTheme::border.name(), CustomTheme::textDark.name(), CustomTheme::teal.name()));
    if (!options.iconAsset.isEmpty())
        _edit->addAction(loginFieldIcon(options.iconAsset, CustomTheme::hintGrey, devicePixelRatioF()),
                         QLineEdit::LeadingPosition);
    if (_secret) {
        // Setting hints replaces the earlier ones, so the caller's keypad is combined again with
        // the flags that keep the text out of predictions.
        _edit->setInputMethodHints(options.keypad | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
        _eye = _edit->addAction(QIcon(), QLineEdit::TrailingPosition);
        _eye->setObjectName(options.fieldName + QStringLiteral("Eye"));
        connect(_eye, &QAction::triggered, this, [this] { setTextVisible(!_visible); });
        // The field draws the eye as a button of its own: a Tab stop, worked by Enter or Space, with its
        // mark. It comes right after the field in the chain until the form moves it out of the way.
        for (QObject* drawn : _eye->associatedObjects()) {
            // The action can be associated with other objects than its button, such as the line
            // itself, so the cast picks out the button.
            if (auto* button = qobject_cast<QToolButton*>(drawn)) {
                button->setObjectName(options.fieldName + QStringLiteral("EyeButton"));
                button->setFocusPolicy(Qt::TabFocus);
                _eyeButton = button;
            }
        }
        // _visible starts true, as suits a plain field. A secret one is hidden here, once _eye
        // exists, since setTextVisible gives it its first icon.
        setTextVisible(false);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(label);
    layout->addWidget(_edit);
}

void LoginFieldWidget::setTextVisible(bool visible) {
    // A plain field has no eye, so going on would use a null _eye; its text stays visible whatever
    // is asked.
    if (!_secret)
        return;
    _visible = visible;
    _edit->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    // An open eye while the text shows, a crossed one while it is hidden.
    _eye->setIcon(loginFieldIcon(visible ? QStringLiteral("assets/icones/visibility.svg")
                                         : QStringLiteral("assets/icones/visibility_off.svg"),
                                 CustomTheme::teal, devicePixelRatioF()));
}

} // namespace quorvel
