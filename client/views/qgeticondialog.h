#pragma once

#include <QtWidgets/QDialog>

class IconManagerInterface;
class QCheckBox;
class QComboBox;

// "Choose icon": picks one of the icon manager's names for an object, or the
// default icon (an empty name). The list shows the names that begin with the
// object id's type (the part before its first "."), or every name. GUI
// thread only.
class QGetIconDialog : public QDialog
{
    Q_OBJECT

public:
    QGetIconDialog(IconManagerInterface *icons, QWidget *parent, const QString &object);

    // The chosen name after the dialog closed; empty for the default icon.
    QString selectedIcon() const { return m_icon; }
    QComboBox *iconList() const { return m_list; }
    QCheckBox *showAllIcons() const { return m_showAll; }

private slots:
    void updateIconList();
    void okPressed();
    void restoreDefaultPressed();

private:
    QString m_icon;
    QString m_prefix;
    IconManagerInterface *m_icons; // not owned
    QComboBox *m_list = nullptr;
    QCheckBox *m_showAll = nullptr;
};
