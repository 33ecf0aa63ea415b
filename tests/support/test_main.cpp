#ifdef QUORVEL_TEST_WITHOUT_WIDGETS
#include <QCoreApplication>
#else
#include <QApplication>
#endif

#include <gtest/gtest.h>

int main(int argc, char** argv) {
#ifdef QUORVEL_TEST_WITHOUT_WIDGETS
    // Programs whose code has no screen run as the background work does: an event loop, no widgets.
    QCoreApplication application(argc, argv);
#else
    // Tests never need a display: widgets render offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
