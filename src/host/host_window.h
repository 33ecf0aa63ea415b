#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <vector>

// The main window of the program: titled "quorvel", 1280 x 720 at (10, 10) in 96-DPI units,
// with the application's view filling it.
class HostWindow : public QWidget {
public:
    HostWindow();
    QWidget* view() const { return _view; }

private:
    QWidget* _view;
};

// Loads data/app.so from the program's folder and starts it in `window`. Returns an error text, empty on
// success.
QString startApplication(HostWindow& window, const std::vector<QByteArray>& arguments);
