#include "engine/app_entry.h"
#include "ui/screens/placeholder_screen.h"

#include <QVBoxLayout>
#include <QWidget>

extern "C" __attribute__((visibility("default"))) int quorvel_app_main(QWidget* view, int argc,
                                                                       const char* const* argv) {
    (void)argc;
    (void)argv;
    if (!view)
        return 1;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new quorvel::PlaceholderScreen(view));
    return 0;
}
