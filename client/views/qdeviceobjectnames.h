#pragma once

#include <QtCore/QString>
#include <QtXml/QDomElement>

class IfDeviceManager;

// The names the client shows for a recorder's objects wherever it lists them
// (the device trees, the action lists of the shortcut page and the menus):
// the name the recorder gives an object, or, where it gives none (an audio
// channel often has none), the name of the object's type and its number from
// 1, as "Audio 1", rather than an empty row. Works on the list documents of
// the core's device descriptions; GUI thread, no state.
class QDeviceObjectNames
{
public:
    // The name shown for object `index` of the type called `typeName` whose
    // own name is `name`.
    static QString shownName(const QString &name, const QString &typeName, int index);
    // Names every unnamed entry under the type headings of a recorder's list
    // (IfDeviceInfo::fillMenu), by its heading's text.
    static void nameUnderHeadings(QDomElement root);
    // Names every unnamed object entry anywhere below `root` whose "object"
    // is an object key (IfDeviceManager::fillObjectMenu lists them by
    // device), by the type name its device's description gives.
    static void nameObjects(IfDeviceManager *devices, QDomElement root);
};
