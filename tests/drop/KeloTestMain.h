#pragma once

// A test main that makes the application object the way KeloDrop does
// (Japanese locale and Qt translations, system font), on the off-screen
// platform.
#include "platform/application/Application.h"

#include <QApplication>
#include <QTest>

#define KELO_TEST_MAIN(TestObject)                                                                                     \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        platform::createApplication(argc, argv, platform::Screen::Offscreen);                                          \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
