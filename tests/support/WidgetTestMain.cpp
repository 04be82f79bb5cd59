#include <gtest/gtest.h>

#include <QApplication>

// Test entry point for the widget suites. They run on the offscreen platform, also when the
// build lists the tests, which happens without the environment that CTest sets.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
