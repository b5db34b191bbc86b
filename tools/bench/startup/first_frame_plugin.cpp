// Loaded into an unchanged program by Qt itself (QT_QPA_GENERIC_PLUGINS=nestarafirstframe:CLASS,
// QT_PLUGIN_PATH at this plugin's folder), so the start-up benchmark measures the program families
// run, not a copy of its start: the process ends once a frame holding a widget of CLASS (or of a
// class derived from it, or inside one) has been painted.

#include "first_frame_exit.h"

#include <QGenericPlugin>

namespace {

bool insideWidgetOfClass(const QWidget &widget, const QByteArray &className)
{
    for (const QWidget *w = &widget; w; w = w->parentWidget())
        if (w->inherits(className.constData()))
            return true;
    return false;
}

} // namespace

class FirstFramePlugin final : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "first_frame_plugin.json")

public:
    QObject *create(const QString &key, const QString &className) override
    {
        if (key.compare(QLatin1String("nestarafirstframe"), Qt::CaseInsensitive) != 0 || className.isEmpty())
            return nullptr;
        return new FirstFrameExit(
            [name = className.toLatin1()](const QWidget &widget) { return insideWidgetOfClass(widget, name); });
    }
};

#include "first_frame_plugin.moc"
