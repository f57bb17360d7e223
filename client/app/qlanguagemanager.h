#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTranslator>

class QCoreApplication;
class SettingsManagerInterface;

// The offered languages and the application's two translators (the toolkit's
// texts from "lang/qt_<code>", the client's from "lang/kiv_<code>" in the
// application directory). The choice is kept in the local settings group
// "languageSettings", key "language". A missing translation file leaves the
// English source texts. GUI thread only.
class QLanguageManager
{
public:
    // Installs both translators into the application for the manager's life.
    QLanguageManager(QCoreApplication *application, SettingsManagerInterface *settings);
    QLanguageManager(QCoreApplication *application, SettingsManagerInterface *settings,
                     const QString &directory);
    QLanguageManager(const QLanguageManager &) = delete;
    QLanguageManager &operator=(const QLanguageManager &) = delete;

    // Loads the stored language (default "en"); false when it is not offered.
    bool load();
    // Names in text order.
    QStringList languages() const;
    QString currentLanguage() const;
    // Takes a language name or code; stores and applies it. False for a
    // language that is not offered.
    bool setLanguage(const QString &text);

private:
    void loadTranslations(const QString &code);

    QCoreApplication *const m_application;
    SettingsManagerInterface *const m_settings;
    const QString m_directory;
    QString m_current;
    QTranslator m_qtTranslator;
    QTranslator m_kivTranslator;
    QMap<QString, QString> m_namesToCodes;
    QMap<QString, QString> m_codesToNames;
};
