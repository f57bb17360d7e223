#include "client/input/qoutputaction.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "core/app/ifapp.h"
#include "core/app/ifiomanager.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qcorecallback.h"
#include "core/app/qifptr.h"
#include "core/messaging/qgeneralmessages.h"
#include "core/objects/ifoutput.h"

QOutputAction::QOutputAction(KivInterface *application, const QString &name, const QContextData &,
                             QObject *parent)
    : QAction(parent), m_application(application), m_object(name),
      m_callbacks(std::make_unique<QCoreCallback>(application ? application->guiThread() : nullptr))
{
    IfApp *core = m_application ? m_application->core() : nullptr;
    IfObjectManager *objects = core ? core->objectManager() : nullptr;
    void *out = nullptr;
    if (objects && objects->queryObject(m_object, IfOutput::IID, &out) && out)
        m_output = static_cast<IfOutput *>(out);

    if (m_output) {
        m_callbacks->connect(m_output->stateNotify(), this, &QOutputAction::onStateChanged);
        m_callbacks->connect(m_output->nameNotify(), this, &QOutputAction::onConfigChanged);
        m_callbacks->connect(m_output->connectionNotify(), this,
                             &QOutputAction::onConnectionChanged);
        onStateChanged();
        setText(m_output->name());
        onConnectionChanged();
        connect(this, &QAction::triggered, this, &QOutputAction::onTriggered);
    } else {
        setEnabled(false);
    }

    if (QObject *icons = m_application ? dynamic_cast<QObject *>(m_application->icons()) : nullptr)
        connect(icons, SIGNAL(iconChanged(QString)), this, SLOT(onIconChanged(QString)));
}

QOutputAction::~QOutputAction()
{
    m_callbacks.reset();
    if (m_output)
        m_output->release();
}

void QOutputAction::showState(int state)
{
    if (IconManagerInterface *icons = m_application ? m_application->icons() : nullptr)
        setIcon(icons->icon(m_object, state));
}

void QOutputAction::onStateChanged()
{
    if (m_output)
        showState(m_output->isActive() ? IconManagerInterface::On : IconManagerInterface::Off);
}

void QOutputAction::onConfigChanged()
{
    if (m_output)
        setText(m_output->name());
}

void QOutputAction::onConnectionChanged()
{
    if (!m_output)
        return;
    if (m_output->isConnected()) {
        setEnabled(true);
        onStateChanged();
    } else {
        setEnabled(false);
        showState(IconManagerInterface::Unconfirmed);
    }
}

void QOutputAction::onTriggered()
{
    IfApp *core = m_application ? m_application->core() : nullptr;
    IfIoManager *io = core ? core->ioManager() : nullptr;
    if (!m_output || !io)
        return;
    IfMsgBase *item = nullptr;
    if (!io->create(IfSetOutput::IID, &item) || !item)
        return;
    const QIfPtr<IfMsgBase> created = QIfPtr<IfMsgBase>::adopt(item);
    const QIfPtr<IfSetOutput> command = QIfPtr<IfSetOutput>::query(created);
    if (!command)
        return;
    static_cast<QSetOutputRequest *>(command->request())->on = !m_output->isActive();
    // The result is not awaited: the icon follows the output's state report.
    m_output->sendCommand(command.get());
}

void QOutputAction::onIconChanged(const QString &object)
{
    if (object == m_object)
        onStateChanged();
}
