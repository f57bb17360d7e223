#pragma once

#include <QtCore/QObject>

class SettingsInterface;

// An object whose state lives in a global settings group (every view, and the
// managers that keep global groups). Its settings object calls it back:
// saveSettings when a deferred save is due or the profile closes, loadSettings
// when another object on the group has saved.
//
// saveSettings must take the write lock (lockForWrite), write nothing when that
// fails, otherwise write and end with unlock; loadSettings reads with value and
// ends with validate. GUI thread only.
class PersistentObjectInterface
{
public:
    virtual ~PersistentObjectInterface() = default;

    virtual void saveSettings(SettingsInterface *settings) = 0;
    virtual void loadSettings(SettingsInterface *settings) = 0;
};

#define PersistentObjectInterface_iid "com.tesmo.Kiv.PersistentObjectInterface/1.0"
Q_DECLARE_INTERFACE(PersistentObjectInterface, PersistentObjectInterface_iid)
