#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtXml/QDomElement>

#include <memory>

class GlobalSettingsInterface;
class IfDeviceInfo;
class KivInterface;
class LocalSettingsInterface;
class QCoreCallback;
class QDvrGridLayoutManager;
class QGridLayoutSettings;

// The layout manager's companion: loads the recorder layout tree handed to it
// (prefixing every id below the root with "layoutGroup."), restores each
// group's stored layouts, generates layouts for recorders without stored
// ones, keeps every recorder group's "All cameras" layout, and stores the
// layout items of a group under "layoutItems" in the child group of the
// profile group "layoutManager" named by the group's id with "." -> "_".
// Follows device description changes from the first setTree until
// stopDeviceNotifications.
//
// GUI thread only; its device notifications are queued to the GUI thread.
class QDvrGridLayoutManagerPlugin : public QObject
{
    Q_OBJECT

public:
    static const QString LayoutItemsKey; // "layoutItems"
    // Display time of generated layouts, in seconds.
    static constexpr int GeneratedTime = 5;

    // `selector`: the mask selector for a single recorder's cameras (1 live,
    // 2 archive).
    QDvrGridLayoutManagerPlugin(KivInterface *application, QDvrGridLayoutManager *manager,
                                int selector, QObject *parent = nullptr);
    ~QDvrGridLayoutManagerPlugin() override;

    // The manager's groups "layoutManager"; not owned.
    void setSettings(LocalSettingsInterface *local, GlobalSettingsInterface *profile);
    void stopDeviceNotifications();
    int selector() const { return m_selector; }

    void setTree(const QDomElement &root, QHash<QString, QGridLayoutSettings *> *table);
    void loadTree(const QDomElement &element);
    void loadRecorder(const QDomElement &recorder);
    void loadRecorderLayouts(IfDeviceInfo *device, const QDomElement &recorder);
    void loadGroupLayouts(const QDomElement &group);
    void restoreItems(const QStringList &items, const QDomElement &parent);

    void generateRecorderLayouts(IfDeviceInfo *device, const QDomElement &recorder);
    static QString layoutName(int n, const QString &deviceId);

    void updateAllCameras(const QDomElement &group);
    QStringList recorderIds(const QDomElement &group);
    QString allCamerasLayout(const QStringList &deviceIds);

    QString createLayoutItem(const QString &text, const QString &base, const QString &name,
                             const QDomElement &parent, int time);
    QString addLayout(const QString &name, const QString &baseLayout, const QString &text,
                      int time, const QString &group);

    void assignCameras(QGridLayoutSettings *settings, IfDeviceInfo *device, int first);
    void assignGroupCameras(QGridLayoutSettings *settings, const QStringList &deviceIds);
    void setAreaCamera(QGridLayoutSettings *settings, int area, const QString &camera);

    void saveGroupElement(const QDomElement &group);
    void saveGroup(GlobalSettingsInterface *settings, const QDomElement &group);

    // Device manager notification.
    void onDeviceDescriptionChanged(IfDeviceInfo *device, qint64 flags);

private:
    QGridLayoutSettings *settingsOf(const QString &id) const;
    // The registered description of a device id (made when missing), with
    // one reference for the caller; null for an empty id or without a core.
    IfDeviceInfo *deviceInfo(const QString &deviceId) const;
    // The present cameras of a device under a mask selector.
    static QList<int> cameraIndexes(IfDeviceInfo *device, int selector);

    KivInterface *const m_application;
    const int m_selector;
    QDvrGridLayoutManager *const m_manager;
    LocalSettingsInterface *m_localSettings = nullptr;
    GlobalSettingsInterface *m_profileSettings = nullptr;
    std::unique_ptr<QCoreCallback> m_callbacks;
    QDomElement m_root;
    QHash<QString, QGridLayoutSettings *> *m_table = nullptr;
    bool m_notificationsOn = true;
};
