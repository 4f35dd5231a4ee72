// The Qt headers most files of platform/ and the programs include, compiled
// once per build (cmake/ProductHeaders.cmake): parsing them was most of
// each such file's compile time.
#include <QApplication>
#include <QBoxLayout>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QWidget>
