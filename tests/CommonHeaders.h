// The Qt headers most test files include, compiled once for the whole suite
// (kelo_test_headers in CMakeLists.txt): parsing them took most of each
// test file's compile time.
#include <QApplication>
#include <QBoxLayout>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>
