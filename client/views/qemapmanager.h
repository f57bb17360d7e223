#pragma once

#include "client/base/emapmanagerinterface.h"

#include <QtCore/QHash>
#include <QtXml/QDomDocument>

#include <memory>

class GlobalSettingsInterface;
class IfDeviceInfo;
class IfDvrControllerTree;
class KivInterface;
class QCoreCallback;
class QEmapScene;

// The e-map manager. It derives the e-map tree from the recorder controller
// (core plug-in "DvrController") and keeps one QEmapScene per e-map while a
// connection profile is open: the connection manager's loadSettings() opens
// the profile group "emapManager" and builds the scenes, every notification
// of the controller's tree rebuilds them (new e-maps get a default placement,
// vanished ones lose their scene), saveSettings() drops them all. Without
// the controller the manager stays empty.
//
// GUI thread only; the controller's notifications arrive as queued callbacks
// on the GUI-thread scheduler.
class QEmapManager : public QObject, public EmapManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(EmapManagerInterface)

public:
    static constexpr int DefaultAngleOfView = 50;
    static constexpr qreal DefaultRadius = 200;
    static constexpr int PlacementStep = 32;

    QEmapManager(KivInterface *application, QObject *parent = nullptr);
    ~QEmapManager() override;

    QDomElement emapTree() override;
    void copyEmapTree(QDomNode node) override;
    QString rootId() override;
    QString emapObject(const QString &id) override;
    QString emapText(const QString &id) override;
    QString emapIcon(const QString &id) override;
    QString emapOfObject(const QString &objectId) override;
    bool addObject(const QString &emapId, const QString &objectId) override;
    bool removeObject(const QString &emapId, const QString &objectId) override;
    QGraphicsScene *scene(const QString &id) override;

    bool hasController() const { return m_controller != nullptr; }
    QStringList sceneIds() const { return m_scenes.keys(); }
    QEmapScene *emapScene(const QString &id) const { return m_scenes.value(id); }

signals:
    void emapTreeChanged();

private slots:
    void onLoadSettings();
    void onSaveSettings();

private:
    void rebuild();
    void buildScenes(const QDomElement &element);
    void placeDefaults(QEmapScene *scene, const QDomElement &element);
    void addChannelRow(QEmapScene *scene, IfDeviceInfo *device, const QString &type, int y);
    QDomElement findEmap(const QString &id) const;
    void deleteScenes();

    KivInterface *m_application; // not owned
    GlobalSettingsInterface *m_settings = nullptr; // owned
    IfDvrControllerTree *m_controller = nullptr;   // plug-in, not counted
    std::unique_ptr<QCoreCallback> m_callbacks;
    QDomElement m_root;
    QDomDocument m_document;
    QHash<QString, QEmapScene *> m_scenes; // owned
};
