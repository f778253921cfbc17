// main for tests that build real Qt windows: the offscreen platform is forced before QApplication
// exists, so the tests run without a display (and CTest can list them at any time).

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
