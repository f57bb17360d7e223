#pragma once

#include <QtGui/QAction>

class GridLayoutSettingsInterfaceEx;

// Context-menu choice of one stream of a layout area: checkable, checked when
// the area shows that stream; toggling it either way sets the area's stream
// (the settings object ignores a stream it already has). GUI thread; made
// without parent, owned by whoever receives it.
class QSetStreamAction : public QAction
{
    Q_OBJECT

public:
    // `settings` is not owned and must outlive the action's use.
    QSetStreamAction(GridLayoutSettingsInterfaceEx *settings, int area, int stream);

    int area() const { return m_area; }
    int stream() const { return m_stream; }

    // "Stream 1 - highest quality" ... "Stream %1".
    static QString streamText(int stream);

public slots:
    void activateStream();

private:
    GridLayoutSettingsInterfaceEx *m_settings;
    int m_area;
    int m_stream;
};
