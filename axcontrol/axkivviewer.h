#pragma once

#include "axcontrol/qaxbindable.h"
#include "axcontrol/qaxglobal.h"
#include "client/base/qitemcontext.h"
#include "core/app/qifptr.h"

#include <QtCore/QBitArray>
#include <QtCore/QDateTime>
#include <QtCore/QPair>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class ArchivePlayerInterface;
class GridLayoutSettingsInterface;
class IfDeviceInfo;
class IfInput;
class IfObjectProxy;
class InputDeviceContextInterface;
class QApp;
class QCoreCallback;
class QGridLayoutView;
class QKiv;

// The embeddable viewer control: the one creatable class of the module. Its
// constructor builds the core application with the recorder plug-in, the
// client application and the grid view that fills the control; its
// destructor tears them down. It talks to one recorder ("tarn.001"): after a
// successful connectServer a status poll every StatusPollIntervalMs sets
// connectionStatus and the connected flag; input state changes become the
// event inputStateChanged.
//
// The host reaches it by name through its public slots (methods), its
// properties and its signal (event); everything else is for the module and
// tests.
//
// Threading: the host's GUI thread only. Core notifications arrive through a
// callback registry queued to the client's GUI-thread scheduler.
class KIV_AX_EXPORT AxKIVViewer : public QWidget, public QAxBindable
{
    Q_OBJECT
    Q_CLASSINFO("ClassID", "{9FC66A60-64A7-4c2c-8A18-C7CBA982E862}")
    Q_CLASSINFO("InterfaceID", "{BDAB825F-017E-42a1-868E-E0509FBCDBC1}")
    Q_CLASSINFO("EventsID", "{60A5A2C6-155E-4676-B81E-682A0C56AB7F}")
    Q_CLASSINFO("ToSuperClass", "AxKIVViewer")
    Q_PROPERTY(QStringList video READ video)
    Q_PROPERTY(QStringList audio READ audio)
    Q_PROPERTY(QStringList inputs READ inputs)
    Q_PROPERTY(QStringList outputs READ outputs)
    Q_PROPERTY(qlonglong archivePos READ archivePos WRITE archiveSeek)
    Q_PROPERTY(QDateTime archiveDate READ archiveDate WRITE archiveSeekDate)
    Q_PROPERTY(int videoStream READ videoStream WRITE setVideoStream)
    Q_PROPERTY(QString connectionStatus READ connectionStatus)
    Q_PROPERTY(int layoutCount READ layoutCount)
    Q_PROPERTY(int currentLayoutMaxCameraCount READ currentLayoutMaxCameraCount)
    Q_PROPERTY(QStringList layoutNames READ layoutNames)

public:
    // The recorder this control talks to.
    static const QString DeviceId;
    // Period of the status poll and how long one poll waits for the answer.
    static constexpr int StatusPollIntervalMs = 3000;
    static constexpr int StatusWaitMs = 2500;
    // Map range set on archive player 0 around the start of the current hour.
    static constexpr qint64 MapRangeBeforeMs = 82800000; // 23 hours
    static constexpr qint64 MapRangeAfterMs = 3600000; // 1 hour

    explicit AxKIVViewer(QWidget *parent = nullptr);
    ~AxKIVViewer() override;

    // Properties.
    QStringList video();
    QStringList audio();
    QStringList inputs();
    QStringList outputs();
    qlonglong archivePos();
    QDateTime archiveDate();
    int videoStream();
    QString connectionStatus() const { return m_status; }
    int layoutCount();
    int currentLayoutMaxCameraCount();
    QStringList layoutNames();

    // Test seams: the poll period and wait (take effect at the next
    // connectServer / poll).
    void setStatusPollInterval(int ms) { m_pollIntervalMs = ms; }
    void setStatusWait(int ms) { m_pollWaitMs = ms; }
    // The connected flag (true while the last poll answered "Connected").
    bool isConnectedToServer() const { return m_connected; }
    bool hasDevice() const { return !m_device.isNull(); }
    QApp *core() const { return m_core; }
    QKiv *client() const { return m_client; }
    QGridLayoutView *mainView() const { return m_mainView; }
    InputDeviceContextInterface *inputContext() const;
    int statusTimerId() const { return m_statusTimer; }
    // Inputs whose state changes raise inputStateChanged.
    int watchedInputCount() const { return int(m_inputs.size()); }
    // The map range setArchiveMode(true) gives player 0 at local time `now`.
    static QPair<qint64, qint64> archiveMapRange(const QDateTime &now);

public slots:
    void connectServer(const QString &address, int port, const QString &login,
                       const QString &password);
    void closeServer();
    void showLayout(int layout);
    void setCameraForCurrentLayout(int camera, int indexOnLayout);
    void showCamera(int camera);
    void setVideoStream(int number);
    void playAudioChannel(int channel);
    void setOutputOn(int number, bool on);
    bool isOutputOn(int number);
    bool isAlarmOn(int number);
    bool isAlarmCommited(int number);
    void commitAlarm(int number);
    void setInputContext(const QString &context);
    void movePtz(int panSpeed, int tiltSpeed);
    void moveIris(int speed);
    void changeFocus(int speed);
    void zoom(int speed);
    void recallPreset(int preset);
    void savePreset(int preset);
    void setArchiveMode(bool enabled);
    void archiveSeek(qlonglong time);
    void archiveSeekDate(const QDateTime &time);
    void archivePlayX1();
    void archivePlayX2();
    void archivePlayMax();
    void archiveStop();
    bool snapshot(const QString &fileName);

signals:
    void inputStateChanged(int number);

protected:
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void pollServerState();
    void connectInputs();
    void onInputStateChanged(int number);
    void onDeviceChanged();
    void updateLayoutList();
    void refreshCameras();
    QStringList channelNames(const QString &type);

    GridLayoutSettingsInterface *gridSettings() const;
    ArchivePlayerInterface *player() const;
    QString objectId(const QString &type, int index, int player) const;
    template <class I>
    QIfPtr<I> queryObject(const QString &name) const;
    template <class I>
    QIfPtr<I> createCommand() const;

    QApp *m_core = nullptr;
    QKiv *m_client = nullptr;
    QWidget *m_mainHost = nullptr; // the view as the registry made it; owns the grid view
    QGridLayoutView *m_mainView = nullptr;
    QCoreCallback *m_callbacks = nullptr;
    QItemContext m_context;
    QIfPtr<IfDeviceInfo> m_device;
    QIfPtr<IfObjectProxy> m_connectionManager;
    int m_source = -1;
    int m_stream = 2;
    QList<QIfPtr<IfInput>> m_inputs;
    QBitArray m_inputMask; // the input mask m_inputs were registered for
    int m_statusTimer = -1;
    QString m_status = QStringLiteral("Closed");
    bool m_connected = false;
    QStringList m_layoutIds;
    QStringList m_layoutNames;
    int m_pollIntervalMs = StatusPollIntervalMs;
    int m_pollWaitMs = StatusWaitMs;
};
