// The least a Qt Widgets program does to put a titled window with one line
// of Japanese text on screen: the yardstick for the start-up and memory of
// the programs' windows. It stays until it is closed or killed.
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("画像の見えない記録（メタデータ）を消します"));
    window.setWindowTitle(QStringLiteral("Brindol"));
    window.setAlignment(Qt::AlignCenter);
    window.resize(460, 300);
    window.show();
    return app.exec();
}
