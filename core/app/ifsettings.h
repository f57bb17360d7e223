#pragma once

#include "core/app/guid.h"
#include "core/app/ifunknown.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

// A group of persistent core settings: one section of an ini file below the
// settings folder, named by a dotted name ("net.server" is the section
// [net.server] of "net.ini").
//
// Valid only while the connection profile that was current when the object was
// opened is still current. An invalid object answers defaults, empty lists and
// empty groups, refuses childSettings and drops writes silently; it becomes
// valid again when a profile of the same name is opened again.
//
// Counted. One thread at a time may use an object; objects on the same file may
// live on different threads. The settings manager must outlive every object.
class IfSettings : public IfUnknownObject
{
public:
    using Base = IfUnknownObject;
    static constexpr GUID IID = "{CA2EBD35-E227-499B-9633-D5FD1D908C4D}"_guid;

    virtual bool isValid() = 0;
    // The dotted name of the group; empty when invalid.
    virtual QString group() = 0;
    // Every section of the file below this group (nested ones with their
    // remaining dotted path: "b" and "b.c" for [a.b] and [a.b.c] under "a").
    virtual QStringList childGroups() = 0;
    // Opens the group `group() + "." + name` of the same file under the same
    // profile; the object in *out carries one reference. False when invalid
    // (out untouched) or when out is null.
    virtual bool childSettings(const QString &name, IfSettings **out) = 0;
    // Removes the section `group() + "." + name` and every section below it.
    virtual void removeGroup(const QString &name) = 0;
    // Removes this group's section and every section below it.
    virtual void removeAll() = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) = 0;
    virtual void setValues(const QHash<QString, QVariant> &values) = 0;
    // Every key of this group (not of its children) with its value.
    virtual QHash<QString, QVariant> values() = 0;
    // Writes pending changes to the file (also when invalid).
    virtual void sync() = 0;
};

// Hands out settings objects of three families for a dotted name whose first
// section F names the file:
//   plain:  <settings path>/core/F.ini
//   global: <settings path>/core/global/<profile>/F.ini
//   local:  <settings path>/core/local/<profile>/F.ini
// Every object is bound to the profile current when it is made. The object in
// *out carries one reference; with a null out the answer is false.
//
// Not counted; owned by the core application. Safe from any thread.
class IfSettingsManager : public IfUnknownInterface
{
public:
    using Base = IfUnknownInterface;
    static constexpr GUID IID = "{E7703E2F-AE08-46F1-9DA5-483FCFFD596A}"_guid;

    virtual bool settings(const QString &name, IfSettings **out) = 0;
    virtual bool localSettings(const QString &name, IfSettings **out) = 0;
    virtual bool globalSettings(const QString &name, IfSettings **out) = 0;
    // The base folder of the settings files.
    virtual QString settingsPath() = 0;
};
