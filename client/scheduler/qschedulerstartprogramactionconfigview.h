#pragma once

#include "client/scheduler/qscheduleritemconfigview.h"

#include <QtCore/QStringList>

class QLineEdit;

// Configures a start-program action: the program and its arguments. The
// arguments are edited as one line in which an argument holding blanks is
// quoted ("a b"; an empty one is ""; a literal quote inside quotes is
// written """), so that every argument travels back as it was stored.
class QSchedulerStartProgramActionConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT

public:
    QSchedulerStartProgramActionConfigView(KivInterface *application, const QString &id,
                                           LocalSettingsInterface *localSettings,
                                           GlobalSettingsInterface *globalSettings,
                                           const QContextData &contextData,
                                           QWidget *parent = nullptr);

    void load() override;

    // The line that shows `arguments`, and the arguments that a line holds.
    static QString joinArguments(const QStringList &arguments);
    static QStringList splitArguments(const QString &line);

public slots:
    void configureAction();

private:
    QLineEdit *m_programEdit = nullptr;
    QLineEdit *m_argsEdit = nullptr;
};
