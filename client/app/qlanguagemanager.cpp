/*
 * Translates between language names and codes and reloads two translators that stay installed in
 * the application. load() applies the stored code, setLanguage() stores and applies a new one, and
 * both end in loadTranslations(). Construction loads no translation, so one of the two has to be
 * called first.
 */
#include "client/app/qlanguagemanager.h"

#include "client/base/settingsinterface.h"

#include <QtCore/QCoreApplication>

#include <memory>

namespace {
const QString GroupName = QStringLiteral("languageSettings");
const QString LanguageKey = QStringLiteral("language");
} // namespace

QLanguageManager::QLanguageManager(QCoreApplication *application,
                                   SettingsManagerInterface *settings)
    : QLanguageManager(application, settings, QCoreApplication::applicationDirPath())
{
}

QLanguageManager::QLanguageManager(QCoreApplication *application,
                                   SettingsManagerInterface *settings, const QString &directory)
    : m_application(application), m_settings(settings), m_directory(directory)
{
    // Installed while still empty; later loads refill these same objects. Qt asks the translator
    // installed last first, so the client's texts take precedence over the toolkit's.
    if (m_application) {
        m_application->installTranslator(&m_qtTranslator);
        m_application->installTranslator(&m_kivTranslator);
    }
    static const std::pair<const char *, const char *> table[] = {
        {"pl", "Polski"},  {"ru", "Russian"},      {"it", "Italiano"},
        {"zh", "Chinese"}, {"en", "English (US)"},
    };
    // Both maps are filled from one table and so stay each other's inverse: "Polski" leads to "pl"
    // and "pl" to "Polski".
    for (const auto &[code, name] : table) {
        m_namesToCodes.insert(QString::fromLatin1(name), QString::fromLatin1(code));
        m_codesToNames.insert(QString::fromLatin1(code), QString::fromLatin1(name));
    }
}

bool QLanguageManager::load()
{
    QString code = QStringLiteral("en");
    if (m_settings) {
        std::unique_ptr<LocalSettingsInterface> group(m_settings->localSettings(GroupName));
        code = group->value(LanguageKey, code).toString();
    }
    // The settings hold a code, not a name. An unknown one returns before the current language or
    // the translators are touched.
    const auto it = m_codesToNames.constFind(code);
    if (it == m_codesToNames.constEnd())
        return false;
    m_current = it.value();
    loadTranslations(code);
    return true;
}

QStringList QLanguageManager::languages() const
{
    return m_namesToCodes.keys();
}

QString QLanguageManager::currentLanguage() const
{
    return m_current;
}

bool QLanguageManager::setLanguage(const QString &text)
{
    QString code;
    // "Polski" and "pl" both end with "Polski" as the current language and "pl" as the stored
    // code. Any other text returns before anything is changed or stored.
    if (m_namesToCodes.contains(text)) {
        m_current = text;
        code = m_namesToCodes.value(text);
    } else if (m_codesToNames.contains(text)) {
        m_current = m_codesToNames.value(text);
        code = text;
    } else {
        return false;
    }
    if (m_settings) {
        std::unique_ptr<LocalSettingsInterface> group(m_settings->localSettings(GroupName));
        group->setValue(LanguageKey, code);
    }
    loadTranslations(code);
    return true;
}

void QLanguageManager::loadTranslations(const QString &code)
{
    // For "pl" the names end in "lang/qt_pl" and "lang/kiv_pl"; QTranslator tries the ".qm" suffix
    // by itself.
    const QString base = m_directory + QStringLiteral("/lang/");
    // A missing file leaves the translator empty: the source texts show.
    (void)m_qtTranslator.load(base + QStringLiteral("qt_") + code);
    (void)m_kivTranslator.load(base + QStringLiteral("kiv_") + code);
}
