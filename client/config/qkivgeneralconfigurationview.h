#pragma once

#include "client/base/qviewwidget.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class SnapshotInterface;

// The client's general settings page ("GeneralConfigView"): language,
// visual style, audio output with a test tone, hardware decoding (only where
// the decoder offers it), the quick access timeout and the snapshot folder.
// Every change takes effect at once through the manager that owns the
// setting; the view stores nothing itself and its construction changes
// nothing.
//
// GUI thread only.
class QKivGeneralConfigurationView : public QViewWidget
{
    Q_OBJECT

public:
    QKivGeneralConfigurationView(KivInterface *application, const QString &id,
                                 LocalSettingsInterface *localSettings,
                                 GlobalSettingsInterface *globalSettings,
                                 const QContextData &contextData, QWidget *parent = nullptr);

    void saveSettings(SettingsInterface *) override {}
    void loadSettings(SettingsInterface *) override {}

public slots:
    void testAudio();
    void updateDelay(int ms);
    void audioDeviceChanged(int index);
    void quickActionDelayChanged(int ms);
    void styleChanged(int index);
    void languageChanged(int index);
    void selectSnapshotPath();
    void updateSnapshotPath();
    void hardwareDecodingChanged(bool enabled);

private:
    SnapshotInterface *m_snapshots = nullptr; // a plug-in's, not owned

    QComboBox *m_language;
    QComboBox *m_style;
    QComboBox *m_audio;
    QPushButton *m_test;
    QCheckBox *m_hardware;
    QSpinBox *m_delay;
    QLabel *m_snapshotLabel;
    QLineEdit *m_snapshotEdit;
    QPushButton *m_snapshotButton;
};
