/*
 * Declares a dialog with one text field, which load() and the file picker fill and
 * configureAction() reads.
 */
#pragma once

#include "client/scheduler/qscheduleritemconfigview.h"

class QLineEdit;

// Configures a play-sound action: the path of the sound file.
class QSchedulerPlaySoundActionConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT

public:
    QSchedulerPlaySoundActionConfigView(KivInterface *application, const QString &id,
                                        LocalSettingsInterface *localSettings,
                                        GlobalSettingsInterface *globalSettings,
                                        const QContextData &contextData, QWidget *parent = nullptr);

    void load() override;

public slots:
    void configureAction();

private slots:
    // Changes the field alone; the item keeps its old path until configureAction() runs.
    void getFilePath();

private:
    QLineEdit *m_mediaSourceEdit = nullptr;
};
