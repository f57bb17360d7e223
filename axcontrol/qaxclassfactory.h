#pragma once

#include "axcontrol/ifaxserver.h"
#include "axcontrol/qaxglobal.h"
#include "axcontrol/qaxmetadispatch.h"

#include <memory>

class QWidget;

// One creatable class of a module: its meta-object (with the class
// information "ClassID", "InterfaceID", "EventsID" and "ToSuperClass") and
// how to make an instance with no parent widget.
struct QAxClassEntry
{
    const QMetaObject *metaObject = nullptr;
    QWidget *(*create)() = nullptr;
};

// The class factory of one class: creates the control and wraps it in a
// QAxServerObject. A module object while it lives. GUI thread only.
class KIV_AX_EXPORT QAxClassFactory : public QUnknownObject<IfAxClassFactory>
{
public:
    explicit QAxClassFactory(const QAxClassEntry &entry);
    ~QAxClassFactory() override;

    int createInstance(IfUnknownObject *outer, const GUID &iid, void **out) override;
    int lockServer(bool lock) override;

private:
    const QAxClassEntry m_entry;
    const std::shared_ptr<const QAxMetaDispatch> m_table;
};
