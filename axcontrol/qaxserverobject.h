#pragma once

#include "axcontrol/ifaxserver.h"
#include "axcontrol/qaxbindable.h"
#include "axcontrol/qaxglobal.h"
#include "axcontrol/qaxmetadispatch.h"
#include "core/app/qifptr.h"

#include <QtCore/QPointer>

#include <memory>

class QAxBindable;
class QAxConnectionPoint;
class QAxSignalRelay;
class QWidget;

// Hosts one control for the host: its dispatch face (methods and properties
// by name over the control's meta-object), its connection points (the
// events interface named by the class information "EventsID" and property
// requests and changes) and its widget. The control's QAxBindable part, when
// it has one, reports property requests and changes here.
//
// Owns the control: the widget is deleted when the last reference goes,
// unless the host deleted it before. A module object while it lives.
// GUI thread only (the control's thread).
class KIV_AX_EXPORT QAxServerObject
    : public QUnknownObject<IfAxDispatch, IfAxConnectionPointContainer, IfAxWidget>,
      public QAxBindableClient
{
public:
    // Takes over `control` (a top-level widget of the table's class).
    QAxServerObject(std::shared_ptr<const QAxMetaDispatch> table, QWidget *control);
    ~QAxServerObject() override;

    // Also answers the class's own interface id ("InterfaceID") with the
    // dispatch face, the events id with the connection-point container, and
    // whatever the control's aggregate answers.
    bool queryInterface(const GUID &iid, void **out) override;

    // IfAxDispatch
    int idOfName(const QString &name) override;
    QString nameOfId(int dispId) override;
    QStringList memberNames() override;
    int invoke(int dispId, int flags, const QVariantList &arguments, QVariant *result) override;

    // IfAxConnectionPointContainer
    int findConnectionPoint(const GUID &iid, IfAxConnectionPoint **out) override;
    QList<GUID> connectionInterfaces() override;

    // IfAxWidget
    QWidget *widget() override { return m_control; }
    GUID classId() override { return m_classId; }
    GUID interfaceId() override { return m_interfaceId; }
    GUID eventsId() override { return m_eventsId; }

    // QAxBindableClient
    bool requestPropertyChange(const char *property) override;
    void propertyChanged(const char *property) override;

private:
    void fireEvent(int dispId, const QString &name, const QVariantList &arguments);

    const std::shared_ptr<const QAxMetaDispatch> m_table;
    const GUID m_classId;
    const GUID m_interfaceId;
    const GUID m_eventsId;
    QPointer<QWidget> m_control;
    QAxBindable *m_bindable = nullptr;
    QIfPtr<IfUnknownObject> m_aggregate;
    QIfPtr<QAxConnectionPoint> m_eventPoint;
    QIfPtr<QAxConnectionPoint> m_propertyPoint;
    std::unique_ptr<QAxSignalRelay> m_relay;
};
