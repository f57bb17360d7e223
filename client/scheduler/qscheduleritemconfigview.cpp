/*
 * Supplies what the item dialogs share: the way from a registry view to its dialog, the button
 * row, the common input boxes and the filling of a box from XML. A derived constructor builds its
 * form with the make functions; loadItem() and storeItem() in the header then carry the values to
 * and from the scheduler object.
 */
#include "client/scheduler/qscheduleritemconfigview.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/settingsinterface.h"
#include "client/scheduler/qscheduleritemconfighost.h"
#include "client/views/qxmlcombobox.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QSpinBox>
#include <QtXml/QDomDocument>

QSchedulerItemConfigView::QSchedulerItemConfigView(KivInterface *application, const QString &,
                                                   LocalSettingsInterface *localSettings,
                                                   GlobalSettingsInterface *globalSettings,
                                                   const QContextData &, QWidget *parent)
    : QDialog(parent), m_application(application)
{
    // Ownership passes to this constructor, so callers and derived classes must not touch either
    // object afterwards. Null is fine, and is what QSchedulerItemConfigFactory passes.
    delete globalSettings;
    delete localSettings;
}

QSchedulerItemConfigView::~QSchedulerItemConfigView() = default;

QSchedulerItemConfigView *QSchedulerItemConfigView::fromView(QWidget *view)
{
    if (auto *dialog = qobject_cast<QSchedulerItemConfigView *>(view))
        return dialog;
    // The host's dialog may be null too, before setDialog() or once the dialog is destroyed, so
    // callers must check the result.
    if (auto *host = qobject_cast<QSchedulerItemConfigHost *>(view))
        return host->dialog();
    return nullptr;
}

QHBoxLayout *QSchedulerItemConfigView::makeButtonRow(const QString &layoutName)
{
    auto *row = new QHBoxLayout;
    row->setObjectName(layoutName);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Kept in a member because the derived class connects it and disableOk() greys it out.
    m_okButton = new QPushButton(tr("Ok"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    row->addWidget(m_okButton);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    row->addWidget(cancel);
    // The buttons act on press, like the rest of the client's dialogs.
    connect(cancel, &QPushButton::pressed, this, &QDialog::reject);
    return row;
}

QXmlComboBox *QSchedulerItemConfigView::makeObjectBox()
{
    auto *box = new QXmlComboBox(this, m_application ? m_application->icons() : nullptr);
    box->setObjectName(QStringLiteral("comboBox"));
    return box;
}

QSpinBox *QSchedulerItemConfigView::makeSecondsBox()
{
    auto *box = new QSpinBox(this);
    box->setObjectName(QStringLiteral("spinBox"));
    // The top value, 9999 s, is 2 h 46 min 39 s.
    box->setRange(0, 9999);
    box->setSuffix(tr(" s"));
    box->setValue(0);
    return box;
}

void QSchedulerItemConfigView::fillObjects(QXmlComboBox *box, const QString &objects,
                                           const QString &selected)
{
    QDomDocument document;
    // Returns before the box is touched, so with unreadable text `selected` is not applied either.
    if (!document.setContent(objects, false))
        return;
    // The content goes in first, because the selection names one of its entries.
    box->setContent(document.documentElement(), true);
    box->setSelectedObject(selected);
}

void QSchedulerItemConfigView::disableOk()
{
    // The button is null if the dialog has built no button row. loadItem() calls this only when
    // the scheduler object is missing; after a missing or failed Get command Ok stays enabled, and
    // storeItem() can still send the Set command.
    if (m_okButton)
        m_okButton->setEnabled(false);
}
