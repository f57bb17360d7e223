#pragma once

#include "client/base/joystickmanagerinterface.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <array>

class KivInterface;
class LocalSettingsInterface;
class QAction;

// The client's joystick manager (see JoystickManagerInterface).
//
// Disabled at construction and while no connection is up: input is ignored
// and joysticks are stopped. The application calls loadSettings() at start,
// enableJoysticks() / disableJoysticks() as the connection comes and goes and
// removeAllJoysticks() when it ends. GUI thread only.
class QJoystickManager : public QObject, public JoystickManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(JoystickManagerInterface)

public:
    static constexpr int AxisCount = 6;
    static constexpr int ButtonCount = 32;

    explicit QJoystickManager(KivInterface *application, QObject *parent = nullptr);
    ~QJoystickManager() override;

    QStringList joystickIds() override;
    JoystickInterface *joystick(const QString &id) override;
    bool addJoystick(JoystickInterface *joystick, bool notify) override;
    bool removeJoystick(const QString &id, bool notify) override;
    bool setXyAction(const QString &id, const QString &actionName) override;
    QString xyAction(const QString &id) override;
    bool setAxisAction(const QString &id, int axis, const QString &actionName) override;
    QString axisAction(const QString &id, int axis) override;
    bool setButtonAction(const QString &id, int button, const QString &actionName) override;
    QString buttonAction(const QString &id, int button) override;

    // Opens the local group "joystickManager" and loads the bindings of every
    // joystick registered so far.
    void loadSettings();
    void enableJoysticks();
    void disableJoysticks();
    // Removes every joystick (with messages) and closes the settings group.
    void removeAllJoysticks();
    bool isEnabled() const { return m_enabled; }

public slots:
    void xyPositionChanged(const QString &joystickId, int xPos, int yPos);
    void axisPositionChanged(const QString &joystickId, int axis, int position);
    void buttonStateChanged(const QString &joystickId, int button, bool pressed);

signals:
    void joystickAdded(const QString &id);
    void joystickDelete(const QString &id);

private:
    struct Record
    {
        JoystickInterface *joystick = nullptr;
        QString xyName;
        QAction *xyAction = nullptr;
        std::array<QString, AxisCount> axisNames;
        std::array<QAction *, AxisCount> axisActions {};
        std::array<QString, ButtonCount> buttonNames;
        std::array<QAction *, ButtonCount> buttonActions {};
    };

    // The binding rules: true when the binding was made (or cleared).
    bool bindXy(const QString &id, const QString &actionName);
    bool bindAxis(const QString &id, int axis, const QString &actionName);
    bool bindButton(const QString &id, int button, const QString &actionName);
    // Creates the action; when `iid` is given the action must answer it.
    QAction *createAction(const QString &actionName, const char *iid);
    void loadJoystickSettings(const QString &id);
    void saveJoystickSettings(const QString &id);
    void showMessage(const QString &text);
    static void deleteActions(Record &record);

    KivInterface *m_application; // not owned
    bool m_enabled = false;
    QMap<QString, Record> m_joysticks;
    LocalSettingsInterface *m_settings = nullptr; // owned
};
