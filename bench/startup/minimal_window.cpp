// The smallest Qt Widgets program with a window like gearspan's: one empty top-level
// widget of the same outer size, shown, and the event loop. measure.sh compares the
// program's start-up time and memory against this one.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(418, 415);
    window.show();
    return application.exec();
}
