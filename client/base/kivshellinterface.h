#pragma once

class QLanguageManager;
class QStyleSheetManager;

// What the application object offers beyond KivInterface to the screens
// that end the application or change its look (exit action, main window,
// connection screen, general configuration). Those screens sit below the
// application object in the build and reach it only through this face.
//
// Lifetime and threading as KivInterface: implemented by the application
// object, GUI thread only; the managers returned are never null and belong
// to the application object.
class KivShellInterface
{
public:
    virtual ~KivShellInterface() = default;

    // Sets the exiting flag and asks every top-level window to close.
    virtual void exitApplication() = 0;
    virtual bool isExiting() const = 0;

    virtual QStyleSheetManager *styleSheets() = 0;
    virtual QLanguageManager *languages() = 0;
};
