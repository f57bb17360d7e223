#pragma once

#include "client/base/gridlayoutsettingsinterface.h"
#include "client/base/persistentobjectinterface.h"
#include "client/layouts/qgriddata.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVector>

class KivInterface;
class GlobalSettingsInterface;
class LocalSettingsInterface;

// The live state of one shown layout (see GridLayoutSettingsInterface),
// stored in the profile group named by the layout id with every "." replaced
// by "_": "params", then per area "values_%1", "view_%1", "stream_%1",
// "context_%1", then the grid's "gridData" and "gridDataSize". The zoom is
// not stored. Per-area child groups are "a%1".
//
// Threading: made and destroyed on the GUI thread; read by the video thread.
// Every operation but the four per-area group operations takes the recursive
// mutex; signals are emitted after it is released.
class QGridLayoutSettings : public QObject,
                            public GridLayoutSettingsInterfaceEx,
                            public PersistentObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(GridLayoutSettingsInterface GridLayoutSettingsInterfaceEx PersistentObjectInterface)
    Q_CLASSINFO("ClassID", "{FB5A548A-E0A8-4385-BAEF-F43E0CA8369D}")
    Q_CLASSINFO("InterfaceID", "{35375ED1-9B8E-4321-9700-C62FD0C8F95E}")
    Q_CLASSINFO("EventsID", "{5B14F888-E6B4-41c3-B7E3-7F7AB8DEB36D}")
    Q_CLASSINFO("ToSuperClass", "QGridLayoutSettings")

public:
    // Scopes answered by scope().
    enum Scope { LocalScope = 0, GlobalScope = 1, DefaultScope = 2 };

    // `baseLayout`: a standard layout whose geometry a new layout takes
    // (empty: the stored grid, or 1 x 1). `manager` is the creator; unused.
    QGridLayoutSettings(KivInterface *application, const QString &id,
                        const QString &baseLayout, QObject *manager);
    ~QGridLayoutSettings() override;

    static bool isPseudoId(const QString &id);
    static QString groupName(const QString &id);

    // Saving on or off (a layout removed from the tree saves nothing).
    void setEnabled(bool enabled);
    bool isPseudo() const { return m_pseudo; }

    // GridLayoutSettingsInterface
    Q_INVOKABLE bool enabled() override;
    int scope() override;
    Q_INVOKABLE QString id() override;
    Q_INVOKABLE int areaCount() override;
    Q_INVOKABLE void gridData(QSize &size, QList<QRect> &rects) override;
    Q_INVOKABLE void gridData(GridDataInterface *grid) override;
    Q_INVOKABLE void setView(int area, const QString &name) override;
    Q_INVOKABLE QString view(int area) override;
    Q_INVOKABLE void setZoom(int area, const QRect &zoom) override;
    Q_INVOKABLE QRect zoom(int area) override;
    Q_INVOKABLE bool isZoom(int area) override;
    Q_INVOKABLE void setParam(const QString &name, const QVariant &value) override;
    Q_INVOKABLE QVariant param(const QString &name) override;
    Q_INVOKABLE void setValue(int area, const QString &name, const QVariant &value) override;
    Q_INVOKABLE QVariant value(int area, const QString &name) override;
    Q_INVOKABLE bool setStream(int area, int stream) override;
    Q_INVOKABLE int stream(int area) override;
    Q_INVOKABLE void setContext(int area, const QContextData &context) override;
    Q_INVOKABLE QContextData context(int area) override;
    Q_INVOKABLE bool isAreaEmpty(int area) override;
    Q_INVOKABLE bool swap(int area1, int area2) override;

    // GridLayoutSettingsInterfaceEx
    GlobalSettingsInterface *areaGlobalSettings(int area) override;
    LocalSettingsInterface *areaLocalSettings(int area) override;
    void removeAreaGlobalSettings(int area) override;
    void removeAreaLocalSettings(int area) override;
    Q_INVOKABLE bool setRect(int item, const QRect &rect) override;
    Q_INVOKABLE bool checkRect(int item, const QRect &rect) override;

    // PersistentObjectInterface: both work on the object's own global
    // settings; the argument is not used.
    void saveSettings(SettingsInterface *settings) override;
    void loadSettings(SettingsInterface *settings) override;

    // The whole picture on the zoom scale.
    static QRect fullZoom() { return QRect(0, 0, 10000, 10000); }
    static QRect clampZoom(const QRect &zoom);

signals:
    void gridChanged();
    void paramChanged(QString paramName);
    void viewChanged(int area, QString newView);
    void contextChanged(int area);
    void streamChanged(int item, int stream);
    void zoomChanged(int item, QRect zoom);
    void valueChanged(int area, QString valueName, QVariant value);

private:
    struct Area
    {
        QString view;
        int stream = 0;
        QRect zoom;
        QContextData context;
        QHash<QString, QVariant> values;
    };

    bool inRange(int area) const { return area >= 0 && area < m_areas.size(); }
    // A profile is connected: the global group is writable in principle.
    bool hasProfile() const;
    int gridAreaCount() const;
    // Asks the global group for a deferred save (on its own thread).
    void requestSave();

    KivInterface *const m_application;
    mutable QRecursiveMutex m_mutex;
    bool m_pseudo = false;
    bool m_enabled = true;
    const QString m_id;
    int m_scope = DefaultScope;
    QGridData m_grid;
    const QString m_groupName;
    LocalSettingsInterface *m_localSettings = nullptr;
    GlobalSettingsInterface *m_globalSettings = nullptr;
    QVector<Area> m_areas;
    QHash<QString, QVariant> m_params;
};
