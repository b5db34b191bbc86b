// The reference of the start-up benchmark: the least a Qt Widgets program does to show one
// Persian line, ending at its first painted frame.

#include "first_frame_exit.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QLabel label(QStringLiteral("سلام، خانوادهٔ عزیز"));
    label.setAlignment(Qt::AlignCenter);
    label.resize(1280, 720);
    const FirstFrameExit exit([&label](const QWidget &widget) { return &widget == &label; });
    label.show();
    return QApplication::exec();
}
