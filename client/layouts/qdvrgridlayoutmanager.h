#pragma once

#include "client/base/gridlayoutmanagerinterface.h"

#include "core/app/qcorecallback.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

class GlobalSettingsInterface;
class IfDvrControllerTree;
class KivInterface;
class LocalSettingsInterface;
class QDvrGridLayoutManagerPlugin;
class QGridData;
class QGridLayoutSettings;

// The client's one owner of layouts (see GridLayoutManagerInterface): the
// standard layouts read once by init() from "layouts.xml" in the application
// directory (or the built-in set), the recorder layout tree of the connected
// profile (built and stored by its companion QDvrGridLayoutManagerPlugin, in
// the profile group "layoutManager"), and one settings object per layout id.
//
// Follows the connection manager: loadSettings() builds the tree,
// saveSettings() drops the profile groups, state 0 (disconnected) deletes the
// layout settings objects. Core notifications (recorder controller, device
// manager) arrive as callbacks queued to the GUI thread.
//
// GUI thread only; the tables and trees have no lock.
class QDvrGridLayoutManager : public QObject, public GridLayoutManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(GridLayoutManagerInterface)
    Q_CLASSINFO("ClassID", "{B82D7676-12CB-497c-BCFD-8C06C0654163}")
    Q_CLASSINFO("InterfaceID", "{12B8C5D9-C9C2-4fbd-B638-D4E7AD1B63C4}")
    Q_CLASSINFO("EventsID", "{3B34E9C4-FB0A-463e-B2DA-CBE7B96951AC}")
    Q_CLASSINFO("ToSuperClass", "QDvrGridLayoutManager")

public:
    // Reasons of layoutChanged.
    enum ChangeReason {
        TreeReloaded = 0,
        LayoutAdded = 2,
        ElementRemoved = 3,
        ElementMoved = 4,
        TextChanged = 5,
        DisplayTimeChanged = 6,
        IconChanged = 7,
    };

    static const QString RootId;            // "group.root"
    static const QString SettingsGroup;     // "layoutManager"
    static const QString LayoutFileName;    // "layouts.xml"
    static const QString DefaultLayoutFile; // ":/data/default_layouts.xml"
    static const QString ControllerPlugin;  // "DvrController"
    // The n x n grids made for full square ids beyond the built-in set
    // ("layout.grid<n>x<n>c<n*n>") that the layout file lacks (see gridData).
    static constexpr int MinSquareGrid = 9;
    static constexpr int MaxSquareGrid = 100;

    QDvrGridLayoutManager(KivInterface *application, QObject *parent = nullptr);
    ~QDvrGridLayoutManager() override;

    // Stops the core notifications (device changes, the recorder
    // controller's tree) queued to the GUI-thread scheduler; the application
    // object calls it before that scheduler goes, the destructor again.
    void releaseCore();

    // Once, after the application's managers and options exist: reads the
    // layout file, looks up the recorder controller, makes the plug-in.
    void init();
    void loadLayoutFile();
    // Test seam: the layout file read by loadLayoutFile (default: the
    // application directory + "/layouts.xml").
    void setLayoutFile(const QString &path) { m_layoutFile = path; }

    // Rebuilds the recorder tree from the controller or the device manager.
    void rebuildTree();
    // For the ActiveX control: makes a one-recorder tree when the profile is
    // loaded and no tree exists (the controller gave none).
    void addDevice(const QString &deviceId, const QString &title);
    // Emits layoutsForDeviceChanged for a recorder's element.
    void emitDeviceLayoutsChanged(const QDomElement &group);

    // The geometry of a standard layout; a full square id from 9 x 9 up that
    // the layout file lacks gets a uniform grid on first use. Null for
    // unknown ids.
    QGridData *gridDataObject(const QString &id);
    QGridLayoutSettings *layoutSettingsObject(const QString &id);
    QDvrGridLayoutManagerPlugin *plugin() const { return m_plugin; }
    IfDvrControllerTree *controller() const { return m_controller; }

    // GridLayoutManagerInterface
    const QDomElement &standardLayouts() override { return m_standardRoot; }
    GridDataInterface *gridData(const QString &id) override;
    const QDomElement &layoutTree() override { return m_treeRoot; }
    void copyLayoutTree(QDomNode &parent) override;
    Q_INVOKABLE bool canAddChild(const QString &group) override;
    Q_INVOKABLE bool canDelete(const QString &element) override;
    Q_INVOKABLE bool canModifyData(const QString &element) override;
    Q_INVOKABLE bool canMove(const QString &element, const QString &afterElement) override;
    QString defaultLayout(const QString &group, const QString &deviceId, int areaCount) override;
    QString addLayout(const QString &name, const QString &baseLayout, const QString &text,
                      int time, const QString &group) override;
    void removeElement(const QString &id) override;
    void moveElement(const QString &element, const QString &afterElement) override;
    void setText(const QString &id, const QString &text) override;
    QString text(const QString &id) override;
    void setDisplayTime(const QString &id, int seconds) override;
    int displayTime(const QString &id) override;
    void setIcon(const QString &id, const QString &icon) override;
    bool contains(const QString &id) override;
    bool isGroup(const QString &id) override;
    QString parentOf(const QString &id) override;
    QString rootId() override { return RootId; }
    QList<QPair<QString, int>> groupLayouts(const QString &id) override;
    QList<QPair<QString, QString>> childItems(const QString &id) override;
    void copyDeviceLayouts(const QString &deviceId, QDomNode &parent) override;
    GridLayoutSettingsInterface *layoutSettings(const QString &id) override;

signals:
    void layoutChanged(QString id, int reason);
    void layoutsForDeviceChanged(QString deviceId);

public slots:
    void onLoadSettings();
    void onSaveSettings();
    void onConnectionStateChanged();

private:
    QDomElement find(const QString &id) const;
    // Stores the layouts of a group element of the tree in the profile.
    void saveGroup(const QDomElement &group);
    QDomElement makeRoot();

    KivInterface *const m_application;
    IfDvrControllerTree *m_controller = nullptr;
    LocalSettingsInterface *m_localSettings = nullptr;
    GlobalSettingsInterface *m_profileSettings = nullptr;
    QDvrGridLayoutManagerPlugin *m_plugin = nullptr;
    QCoreCallback m_callbacks;
    QDomElement m_standardRoot;
    QDomElement m_treeRoot;
    QDomDocument m_standardDocument;
    QDomDocument m_treeDocument;
    QHash<QString, QGridData *> m_gridData;
    QHash<QString, QGridLayoutSettings *> m_layoutSettings;
    QString m_layoutFile;
};
