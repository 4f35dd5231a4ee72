// Yardstick: a program linked with Qt Widgets that ends before it makes its
// first Qt object, what loading Qt alone costs from start to exit.
#include <QApplication>

int main(int argc, char **argv)
{
    // Never so when measured; keeps the program linked with Qt Widgets.
    if (argc > 1000) {
        QApplication app(argc, argv);
        return QApplication::exec();
    }
    return 0;
}
