// The least a Qt Widgets program does to put a titled window with one line
// of Japanese text on screen: the yardstick for the start-up and memory of
// the programs' windows. With --bold a second line in bold follows, for
// which Qt opens the CJK family's own bold face (the programs embolden the
// regular face instead). It stays until it is closed or killed.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Brindol"));
    window.resize(460, 300);
    auto *stack = new QVBoxLayout(&window);
    const QString text = QStringLiteral("画像の見えない記録（メタデータ）を消します");
    stack->addWidget(new QLabel(text), 0, Qt::AlignCenter);
    if (argc > 1 && qstrcmp(argv[1], "--bold") == 0) {
        auto *bold = new QLabel(text);
        QFont font = bold->font();
        font.setBold(true);
        bold->setFont(font);
        stack->addWidget(bold, 0, Qt::AlignCenter);
    }
    window.show();
    return app.exec();
}
