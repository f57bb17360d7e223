#pragma once

#include "client/base/qviewwidget.h"

#include <QtCore/QPointer>
#include <QtXml/QDomDocument>

#include <memory>

class IfUnknownObject;
class QConfigurationApplyBar;
class QConfigurationLabel;
class QCoreCallback;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QXmlComboBox;
class QXmlTreeWidget;

// The configuration screen ("ConfigView"): a combo box of the connected
// devices and a tree of the selected device's configuration entries on the
// left (with a line saying so when it has none); on the right the
// configuration view of the current entry, a vertical caption and an Apply
// bar. Choosing another device takes away a page that is not one of its
// entries. Outside administrator mode the whole screen is replaced by a
// label with a link that asks for administrator mode.
//
// Embedded views ask for the Apply bar through the property `applyButton` of
// their parent and connect the parent's apply() to their own apply slot.
//
// Saves and loads nothing. GUI thread only; device notifications arrive
// queued on the GUI thread.
class QConfigurationView : public QViewWidget
{
    Q_OBJECT
    Q_PROPERTY(bool applyButton READ hasApplyButton WRITE setApplyButton)

public:
    static const QString LockedLabel;

    QConfigurationView(KivInterface *application, const QString &id,
                       LocalSettingsInterface *localSettings,
                       GlobalSettingsInterface *globalSettings, const QContextData &contextData,
                       QWidget *parent = nullptr);
    ~QConfigurationView() override;

    bool hasApplyButton() const;
    void setApplyButton(bool visible);

    QString currentViewId() const { return m_currentViewId; }
    // The widget the area shows now.
    QWidget *embeddedWidget() const;
    QString caption() const;
    bool isUnlocked() const { return m_unlocked; }

    void saveSettings(SettingsInterface *) override {}
    void loadSettings(SettingsInterface *) override {}

signals:
    void apply();

public slots:
    void setConfigTreeWidget(const QString &device);
    void setConfigurationWidget(const QString &id);
    void setUnlockedState(bool unlocked);
    void adminLogin();

public:
    // Device notifications (queued on the GUI thread).
    void refreshDeviceList(IfUnknownObject *device, qint64 flags);
    void refreshConfigTree(IfUnknownObject *device, qint64 flags);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void fillDeviceRoot();
    void fillTreeRoot(const QString &device);
    // The line that says the chosen device has no entries, shown only then.
    void showNoEntries();

    QString m_currentViewId;
    QString m_shownDevice; // whose entries the tree shows
    QDomDocument m_deviceDocument;
    QDomElement m_deviceRoot;
    QDomDocument m_treeDocument;
    QDomElement m_treeRoot;
    std::unique_ptr<QCoreCallback> m_callbacks;
    bool m_unlocked = false;

    QHBoxLayout *m_outerLayout;
    QXmlComboBox *m_devices;
    QLabel *m_noEntries;
    QXmlTreeWidget *m_tree;
    QConfigurationLabel *m_caption;
    QScrollArea *m_area;
    QConfigurationApplyBar *m_applyBar;
};
