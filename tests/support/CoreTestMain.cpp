#include <gtest/gtest.h>

#include <QCoreApplication>

// Test entry point for the QtCore-only suites: a QCoreApplication makes applicationDirPath() and
// the locale machinery behave as in the programs.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
