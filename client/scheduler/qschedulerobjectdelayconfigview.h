#pragma once

#include "client/scheduler/qscheduleritemconfigview.h"
#include "client/views/qxmlcombobox.h"

#include <QtWidgets/QSpinBox>

class QLabel;

// Base of the event and condition dialogs of one object (an input, an
// output, a camera, a recorder) and how long its state has to last: a
// "comboBox" of the objects the scheduler offers and a "spinBox" of seconds.
// A subclass names its Get and Set commands and their object id field; "Ok"
// runs configureEvent().
class QSchedulerObjectDelayConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT

public:
    QSchedulerObjectDelayConfigView(KivInterface *application, const QString &id,
                                    LocalSettingsInterface *localSettings,
                                    GlobalSettingsInterface *globalSettings,
                                    const QContextData &contextData, const QString &objectLabel,
                                    QWidget *parent = nullptr);

public slots:
    virtual void configureEvent() = 0;

protected:
    QLabel *objectLabel() const { return m_objectLabel; }

    // Reads the item: the objects, the chosen one (the response's `objectId`)
    // and the activation time.
    template<class IfGet> void loadObjectDelay(QString IfGet::Response::*objectId)
    {
        loadItem<IfGet>([this, objectId](const typename IfGet::Response &response) {
            fillObjects(m_comboBox, response.objects, response.*objectId);
            m_spinBox->setValue(response.activationTime);
        });
    }

    // Writes the chosen object into the request's `objectId` and the
    // activation time, then accepts the dialog.
    template<class IfSet> void storeObjectDelay(QString IfSet::Request::*objectId)
    {
        storeItem<IfSet>([this, objectId](typename IfSet::Request &request) {
            request.*objectId = m_comboBox->selectedObject();
            request.activationTime = m_spinBox->value();
        });
    }

private:
    QLabel *m_objectLabel = nullptr;
    QXmlComboBox *m_comboBox = nullptr;
    QSpinBox *m_spinBox = nullptr;
};
