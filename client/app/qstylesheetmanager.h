#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

class QApplication;
class CmdLineInterface;
class SettingsManagerInterface;

// The named style sheets of the client: "oem" and "default" built into the
// module, "win" and "kiv" from the "styles" folder of the application
// directory when present. The operator's choice is kept in the local settings
// group "styleSettings", key "styleSheet"; the option "kiv.style" forces a
// sheet and locks the choice. "kiv" and "oem" are dark: while one of them is
// applied the client's icons are drawn for dark backgrounds and links in a
// light colour. GUI thread only.
class QStyleSheetManager
{
public:
    QStyleSheetManager(QApplication *application, SettingsManagerInterface *settings);
    QStyleSheetManager(QApplication *application, SettingsManagerInterface *settings,
                       const QString &directory);
    QStyleSheetManager(const QStyleSheetManager &) = delete;
    QStyleSheetManager &operator=(const QStyleSheetManager &) = delete;

    // Applies the forced sheet, else the stored choice, else "default".
    bool apply(CmdLineInterface *options);
    // Stores and applies the operator's choice; false while the sheet is
    // forced or for an unknown name.
    bool setStyleSheet(const QString &name);
    QString currentStyleSheet() const;
    bool isKivStyle() const;

private:
    void addSheet(const QString &name, const QString &fileName);
    // Applies the sheet `name` (none for an unknown name), the look of the
    // icons that goes with it (QIconTheme::setDarkLook) and the application
    // palette's link colours of that look; reports a change of the look
    // (QLookNotifier).
    void applySheet(const QString &name);

    QApplication *const m_application;
    SettingsManagerInterface *const m_settings;
    QString m_forced;
    QString m_current;
    QHash<QString, QString> m_sheets;
};
