#pragma once

#include <QtCore/QStringList>

class QObject;

// Calls on a main application window made through its invokable methods, so
// that actions and quick access items need only the window object. A window
// is a main application window when it answers the interface
// "com.tesmo.Kiv.MainApplicationWindowInterface/1.0". GUI thread only.
namespace QMainWindowCalls {

bool isMainWindow(QObject *window);
// The titles of its main tabs, in order; empty for any other object.
QStringList tabList(QObject *window);
// False for any other object.
bool setCurrTab(QObject *window, int tab);
bool setAutoShowPanels(QObject *window, bool enable);

} // namespace QMainWindowCalls
