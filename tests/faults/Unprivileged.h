#pragma once

// A test main for checks of permissions. Root passes every permission
// check, so when the suite runs as root the test gives its privileges up
// (to nobody) before anything else exists, and makes its fixtures itself.
#include "platform/application/Application.h"

#include <QApplication>
#include <QTest>

#include <grp.h>
#include <unistd.h>

#define KELO_UNPRIVILEGED_MAIN(TestObject)                                                                             \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        if (::geteuid() == 0) {                                                                                        \
            const gid_t nogroup = 65534;                                                                               \
            if (::setgroups(1, &nogroup) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)                         \
                return 1;                                                                                              \
        }                                                                                                              \
        platform::createApplication(argc, argv, platform::Screen::Offscreen);                                          \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
