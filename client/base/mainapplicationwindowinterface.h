#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>

// A main application window as actions and quick access items reach it: the
// main tabs of the view it shows and the automatic panels of its main views.
// Callers that know only the window object use its invokable methods of the
// same names. GUI thread only.
class MainApplicationWindowInterface
{
public:
    virtual ~MainApplicationWindowInterface() = default;
    // The texts of the main tabs, in order; empty while no main view frame is
    // shown.
    virtual QStringList tabList() = 0;
    // Selects a main tab by index; an index out of range is ignored.
    virtual void setCurrTab(int tab) = 0;
    // The index of the current main tab, -1 when there is none.
    virtual int currTab() = 0;
    // Switches the automatic side panels of the window's main views.
    virtual void setAutoShowPanels(bool enable) = 0;
};

#define MainApplicationWindowInterface_iid "com.tesmo.Kiv.MainApplicationWindowInterface/1.0"
Q_DECLARE_INTERFACE(MainApplicationWindowInterface, MainApplicationWindowInterface_iid)
