#pragma once

class KivInterface;
class QWidget;

// The application's own windows that a few actions show: the application log
// window, the floating toolbox and the PTZ control panel. The application
// object publishes them as its QObject* properties "logView", "toolboxView"
// and "ptzControlView" (null while absent).
namespace QApplicationWindows {

QWidget *window(KivInterface *application, const char *property);
// Shows the window in its normal state and activates it; false when absent.
bool showNormalAndActivate(KivInterface *application, const char *property);

} // namespace QApplicationWindows
