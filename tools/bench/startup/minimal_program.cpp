// The reference of the start-up benchmark: the least a Qt Widgets program does to show one Persian
// line in the application's text font. The benchmark's plugin ends it at its first painted frame.

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // The same font file the application draws its text with, so both pay for loading a font.
    const int font = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Vazirmatn-Regular.ttf"));
    if (font < 0)
        return 3;
    QApplication::setFont(QFont(QFontDatabase::applicationFontFamilies(font).value(0)));
    QLabel label(QStringLiteral("سلام، خانوادهٔ عزیز"));
    label.setAlignment(Qt::AlignCenter);
    label.resize(1280, 720);
    label.show();
    return QApplication::exec();
}
