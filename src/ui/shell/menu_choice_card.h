#pragma once

#include "core/platform/log.h"
#include "core/platform/type_name.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QVBoxLayout;

namespace quorvel {

class SettingsManager;

// What the zone and gate cards share: a title over a tile that is built anew whenever what it shows changes;
// a first read, after the first frame, that tells whether something is found and reports it; and a tap that
// does nothing until then, and asks for the classic password before the change while the security pop-up is
// on and something is found.
class MenuChoiceCard : public QWidget {
    Q_OBJECT
public:
    ~MenuChoiceCard() override;

protected:
    MenuChoiceCard(std::shared_ptr<SettingsManager> settings, std::function<void(bool found)> onRead,
                   QWidget* parent);

    // Adds the title and the first tile, and starts the read once the first frame is drawn.
    void setUp(const QString& title, const QString& titleObjectName);
    // Puts `tile` in place of the one shown.
    void showTile(QWidget* tile);
    // Ends the read: the tile follows, then the report.
    void markRead(bool found);
    // For the tile's tap.
    void onTileTapped();

    // The record chosen on this device; none when it cannot be read, which is logged as `failure`.
    template <class Record, class Repository>
    static QCoro::Task<std::optional<Record>> readChosen(std::shared_ptr<Repository> chosen,
                                                         std::string failure) {
        try {
            auto find = chosen->findOne(std::string());
            co_return co_await find;
        } catch (...) {
            log::w(std::move(failure), errorText(std::current_exception()));
        }
        co_return std::nullopt;
    }

    virtual QCoro::Task<> read() = 0;
    virtual void rebuild() = 0;
    // What a tap leads to once it is let through.
    virtual void change() = 0;

    bool isRead() const { return _read; }
    bool isFound() const { return _found; }
    SettingsManager& settings() const { return *_settings; }

private:
    bool securityPopUpEnable();

    std::shared_ptr<SettingsManager> _settings;
    std::function<void(bool)> _onRead;
    std::optional<bool> _securityPopUpEnable; // read at the first tap, then kept
    bool _read = false;
    bool _found = false;
    QVBoxLayout* _layout;
    QWidget* _tile = nullptr;
};

} // namespace quorvel
