// Stands in for the application library: prints what the program handed it, then closes the window.
#include "engine/app_entry.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

extern "C" __attribute__((visibility("default"))) int quorvel_app_main(QWidget* view, int argc,
                                                                       const char* const* argv) {
    auto* layout = new QVBoxLayout(view);
    auto* label = new QLabel(QStringLiteral("probe"), view);
    label->setObjectName(QStringLiteral("probe"));
    layout->addWidget(label);
    for (int i = 0; i < argc; ++i)
        std::printf("arg: %s\n", argv[i]);
    QTimer::singleShot(0, view, [view] {
        QWidget* window = view->window();
        std::printf("title: %s\nvisible: %d\nprobe: %d\n", window->windowTitle().toUtf8().constData(),
                    int(window->isVisible()),
                    int(view->findChild<QLabel*>(QStringLiteral("probe")) != nullptr));
        std::fflush(stdout);
        window->close();
    });
    return 0;
}
