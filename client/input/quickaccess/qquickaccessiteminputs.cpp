#include "client/input/quickaccess/qquickaccessiteminputs.h"

#include "client/base/kivinterface.h"
#include "core/app/ifapp.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qifptr.h"
#include "core/objects/ifinput.h"

QString QQuickAccessItemInputs::title()
{
    return QObject::tr("Commit input");
}

QString QQuickAccessItemInputs::iconName()
{
    return QStringLiteral("input");
}

bool QQuickAccessItemInputs::invoke(int n)
{
    const QString key = keyAt(n);
    IfApp *core = m_application ? m_application->core() : nullptr;
    IfObjectManager *objects = core ? core->objectManager() : nullptr;
    if (key.isEmpty() || !objects)
        return false;
    void *out = nullptr;
    if (!objects->queryObject(key, IfInput::IID, &out) || !out)
        return false;
    const QIfPtr<IfInput> input = QIfPtr<IfInput>::adopt(static_cast<IfInput *>(out));
    if (input->isAlarmCommitted())
        return false;
    input->commitAlarm();
    return true;
}
