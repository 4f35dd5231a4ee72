// A window with one button per folder given on the command line, whose
// press opens the place where that folder's access is changed, exactly as
// the readiness window's button does (platform::openAccessPlace with the
// reason the system gives now). Lets the places be proven against the real
// file managers with a real press, whatever the window around the button.
#include "platform/desktop/AccessPlace.h"
#include "platform/files/AccessBlock.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("kelo-access-press"));
    auto *layout = new QVBoxLayout(&window);
    for (int index = 1; index < argc; ++index) {
        const QByteArray path(argv[index]);
        auto *button = new QPushButton(QStringLiteral("place %1").arg(index), &window);
        button->setFixedSize(200, 40);
        QObject::connect(button, &QPushButton::clicked,
                         [path] { platform::openAccessPlace(platform::accessReason(path)); });
        layout->addWidget(button);
    }
    window.move(0, 0);
    window.show();
    return application.exec();
}
