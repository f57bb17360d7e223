/*
 * Offers the audio channels in combo boxes and keeps these in step with the application's current
 * channel. A user's choice goes from the box through onBoxChoice to the current item; a change of
 * the current channel comes back by signal and is set in the boxes without signals, which prevents
 * a loop. A change of devices rebuilds the content of each box through fill().
 */
#include "client/input/qaudiogroupaction.h"

#include "client/app/kivcore.h"
#include "client/app/qcallback.h"
#include "client/base/connectionmanagerinterface.h"
#include "client/base/currentiteminterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/views/qdeviceobjectnames.h"
#include "client/views/qxmlcombobox.h"
#include "core/app/ifapp.h"
#include "core/objects/ifdevicemanager.h"

#include <QtXml/QDomDocument>

namespace {

// Stands for "no channel" inside the boxes. selection() maps an empty channel to it, and
// onBoxChoice maps it back to empty.
const QString GroupObject = QStringLiteral("audioGroup");

} // namespace

QAudioGroupAction::QAudioGroupAction(KivInterface *application, const QString &,
                                     const QContextData &, QObject *parent)
    : QWidgetAction(parent), m_application(application)
{
    // Without a device manager at this point no callback is made, and the boxes are filled only
    // when created.
    if (IfDeviceManager *devices = deviceManager(m_application))
        m_callback = new QCallback(this, SLOT(onDevicesChanged()), devices->deviceNotify(),
                                   m_application->log(), CallbackCapacity);
    connect(this, &QAction::triggered, this, &QAudioGroupAction::onTriggered);
    if (QObject *current
        = m_application ? dynamic_cast<QObject *>(m_application->current()) : nullptr)
        connect(current, SIGNAL(audioChannelChanged()), this, SLOT(onAudioChannelChanged()));
}

// Qt calls this for each container the action is placed in, so several boxes can exist at once.
// That is why the update slots walk through createdWidgets().
QWidget *QAudioGroupAction::createWidget(QWidget *parent)
{
    auto *box = new QXmlComboBox(parent, m_application ? m_application->icons() : nullptr);
    if (IconManagerInterface *icons = m_application ? m_application->icons() : nullptr)
        setIcon(icons->icon(QStringLiteral("folder"), 0));
    fill(box);
    return box;
}

QString QAudioGroupAction::selection() const
{
    CurrentItemInterface *current = m_application ? m_application->current() : nullptr;
    const QString channel = current ? current->audioChannel() : QString();
    return channel.isEmpty() ? GroupObject : channel;
}

void QAudioGroupAction::fill(QXmlComboBox *box)
{
    // Disconnected during the refill, so that an entry change caused by the new content cannot
    // overwrite the current channel. It also keeps the connection single: without it, each refill
    // would add one more, and a single choice would call onBoxChoice several times.
    disconnect(box, &QXmlComboBox::currentItemChanged, this, &QAudioGroupAction::onBoxChoice);

    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("item"));
    document.appendChild(root);
    root.setAttribute(QStringLiteral("text"), QObject::tr("Audio channels"));
    root.setAttribute(QStringLiteral("object"), GroupObject);
    root.setAttribute(QStringLiteral("icon"), QStringLiteral("folder"));
    // With no device manager the box still gets its root entry, so "no channel" can be shown and
    // chosen.
    if (IfDeviceManager *devices = deviceManager(m_application)) {
        devices->fillObjectMenu(QString(), QStringLiteral("audio"), root, 3);
        QDeviceObjectNames::nameObjects(devices, root);
    }
    // The content must be in place before the selection, which refers to one of its entries.
    box->setContent(root, true);
    // Following the current channel must not report it back to itself.
    box->setSelectedObjectNoSignals(selection());

    // Connected again only now, when both content and selection are set, so from here on a change
    // is reported as a choice.
    connect(box, &QXmlComboBox::currentItemChanged, this, &QAudioGroupAction::onBoxChoice);
}

void QAudioGroupAction::onBoxChoice(const QString &object)
{
    // The root entry names no channel.
    if (CurrentItemInterface *current = m_application ? m_application->current() : nullptr)
        current->setAudioChannel(object == GroupObject ? QString() : object);
}

void QAudioGroupAction::onDevicesChanged()
{
    const QList<QWidget *> widgets = createdWidgets();
    for (QWidget *widget : widgets)
        if (auto *box = qobject_cast<QXmlComboBox *>(widget))
            fill(box);
}

void QAudioGroupAction::onAudioChannelChanged()
{
    // While there is no connection the boxes keep the entry they show. The next fill() reads the
    // current channel again.
    ConnectionManagerInterface *connection = m_application ? m_application->connection() : nullptr;
    if (!connection || !connection->isConnected())
        return;
    // Read once for all boxes, so they all show the same entry.
    const QString selected = selection();
    const QList<QWidget *> widgets = createdWidgets();
    for (QWidget *widget : widgets)
        if (auto *box = qobject_cast<QXmlComboBox *>(widget))
            box->setSelectedObjectNoSignals(selected);
}

void QAudioGroupAction::onTriggered()
{
    // Only the current item is changed here. The boxes return to the root entry through
    // onAudioChannelChanged.
    if (CurrentItemInterface *current = m_application ? m_application->current() : nullptr)
        current->setAudioChannel(QString());
}
