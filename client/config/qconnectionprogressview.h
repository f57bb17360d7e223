#pragma once

#include "client/base/qviewwidget.h"

class QLabel;
class QProgressBar;

// The form shared by the two transition screens: the connection's
// description in large type, a busy bar and a message line, both texts
// fading in. Saves and loads nothing. GUI thread only.
class QConnectionProgressView : public QViewWidget
{
    Q_OBJECT

public:
    QConnectionProgressView(KivInterface *application, const QString &id,
                            LocalSettingsInterface *localSettings,
                            GlobalSettingsInterface *globalSettings,
                            const QContextData &contextData, QWidget *parent,
                            const QString &message);

    QString message() const;
    int messageCount() const { return m_counter; }

    void saveSettings(SettingsInterface *) override {}
    void loadSettings(SettingsInterface *) override {}

public slots:
    // Shows a message and advances the progress bar's value.
    void onAction(const QString &message);

private:
    QLabel *m_name;
    QProgressBar *m_progress;
    QLabel *m_message;
    int m_counter = 0;
};
