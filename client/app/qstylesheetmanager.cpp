#include "client/app/qstylesheetmanager.h"

#include "client/base/cmdlineinterface.h"
#include "client/base/settingsinterface.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>

#include <memory>

static void initStyleResources()
{
    // The sheets are compiled into the static library; make sure they link.
    Q_INIT_RESOURCE(styles);
}

namespace {
const QString GroupName = QStringLiteral("styleSettings");
const QString SheetKey = QStringLiteral("styleSheet");
} // namespace

QStyleSheetManager::QStyleSheetManager(QApplication *application,
                                       SettingsManagerInterface *settings)
    : QStyleSheetManager(application, settings, QCoreApplication::applicationDirPath())
{
}

QStyleSheetManager::QStyleSheetManager(QApplication *application,
                                       SettingsManagerInterface *settings,
                                       const QString &directory)
    : m_application(application), m_settings(settings)
{
    initStyleResources();
    addSheet(QStringLiteral("oem"), QStringLiteral(":/data/oem_style.qss"));
    addSheet(QStringLiteral("default"), QStringLiteral(":/data/default_style.qss"));
    addSheet(QStringLiteral("win"), directory + QStringLiteral("/styles/win_style.qss"));
    addSheet(QStringLiteral("kiv"), directory + QStringLiteral("/styles/kiv_style.qss"));
}

void QStyleSheetManager::addSheet(const QString &name, const QString &fileName)
{
    if (m_sheets.contains(name))
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    m_sheets.insert(name, QString::fromLocal8Bit(file.readAll()));
}

void QStyleSheetManager::applySheet(const QString &text)
{
    if (m_application)
        m_application->setStyleSheet(text);
}

bool QStyleSheetManager::apply(CmdLineInterface *options)
{
    m_forced = options ? options->value(QStringLiteral("kiv.style")).toString() : QString();
    if (!m_forced.isEmpty()) {
        // An unknown forced name clears any style.
        applySheet(m_sheets.value(m_forced));
        return true;
    }
    QString stored;
    if (m_settings) {
        std::unique_ptr<LocalSettingsInterface> group(m_settings->localSettings(GroupName));
        stored = group->value(SheetKey).toString();
    }
    if (m_sheets.contains(stored))
        setStyleSheet(stored);
    else
        applySheet(m_sheets.value(QStringLiteral("default")));
    return true;
}

bool QStyleSheetManager::setStyleSheet(const QString &name)
{
    if (!m_forced.isEmpty() || !m_sheets.contains(name))
        return false;
    if (m_settings) {
        std::unique_ptr<LocalSettingsInterface> group(m_settings->localSettings(GroupName));
        group->setValue(SheetKey, name);
    }
    applySheet(m_sheets.value(name));
    m_current = name;
    return true;
}

QString QStyleSheetManager::currentStyleSheet() const
{
    return m_current;
}

bool QStyleSheetManager::isKivStyle() const
{
    return m_current == QLatin1String("kiv");
}
