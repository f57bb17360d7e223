#pragma once

#include "client/base/qcontextdata.h"

#include <QtWidgets/QDialog>

class KivInterface;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QXmlComboBox;

// The dialog in which the administrator picks the view type, the title and
// the advanced context (controlled window, live or archive video, archive
// player) of a new panel item tab. Run modally with exec(); after acceptance
// the owner reads viewType(), viewName() and contextData(). GUI thread only.
class QControlDialog : public QDialog
{
    Q_OBJECT

public:
    // The type preselected when it is on offer.
    static constexpr const char *PreferredType = "LiveView";
    // The window choice that binds nothing.
    static constexpr const char *DefaultMonitor = "DefaultMonitor";

    explicit QControlDialog(KivInterface *application, QWidget *parent = nullptr);

    // The selected view type; empty when none is selected.
    QString viewType() const;
    QString viewName() const;
    // The advanced choices; "Default ..." choices add no key.
    QContextData contextData();

    QXmlComboBox *typeBox() const { return m_typeBox; }
    QLineEdit *nameEdit() const { return m_nameEdit; }
    QXmlComboBox *windowBox() const { return m_windowBox; }
    QComboBox *archiveModeBox() const { return m_archiveModeBox; }
    QComboBox *archivePlayerBox() const { return m_archivePlayerBox; }

private slots:
    void onSelectedTypeChanged(const QString &type);

private:
    void buildForm();
    void fillTypes();
    void fillWindows();
    void fillPlayers();

    KivInterface *m_application; // not owned
    QTabWidget *m_tabWidget = nullptr;
    QXmlComboBox *m_typeBox = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QLabel *m_windowLabel = nullptr;
    QXmlComboBox *m_windowBox = nullptr;
    QLabel *m_archiveModeLabel = nullptr;
    QComboBox *m_archiveModeBox = nullptr;
    QLabel *m_archivePlayerLabel = nullptr;
    QComboBox *m_archivePlayerBox = nullptr;
    QContextData m_contextData;
};
