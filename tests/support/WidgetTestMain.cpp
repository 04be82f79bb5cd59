#include <gtest/gtest.h>

#include <QApplication>

// Test entry point for the widget suites; they run on the offscreen platform (set by CTest).
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
