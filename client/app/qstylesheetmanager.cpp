#include "client/app/qstylesheetmanager.h"

#include "client/app/qicontheme.h"
#include "client/app/qlooknotifier.h"
#include "client/base/cmdlineinterface.h"
#include "client/base/settingsinterface.h"

#include <QtCore/QFile>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QWidget>

#include <memory>

static void initStyleResources()
{
    // The sheets are compiled into the static library; make sure they link.
    Q_INIT_RESOURCE(styles);
}

namespace {
const QString StyleGroupName = QStringLiteral("styleSettings");
const QString SheetKey = QStringLiteral("styleSheet");

// The sheets with dark backgrounds: the client's icons are drawn in light
// ink under them.
bool isDarkSheet(const QString &name)
{
    return name == QLatin1String("kiv") || name == QLatin1String("oem");
}

// Link colours of the dark sheets (a sheet cannot give them): rich-text
// links take the application palette's, whose default, pure blue, is
// about 1.5:1 on the dark backgrounds. These stand out at 5:1 or more from
// the dark sheets' window backgrounds (#2d2d2d, #333333).
const QColor DarkLink(0x3d, 0xae, 0xe9);
const QColor DarkLinkVisited(0xc3, 0x9b, 0xe6);

// The picture the toolkit gives a standard button of a dialog's button box.
QStyle::StandardPixmap standardPixmap(QDialogButtonBox::StandardButton button)
{
    switch (button) {
    case QDialogButtonBox::Ok:
        return QStyle::SP_DialogOkButton;
    case QDialogButtonBox::Save:
        return QStyle::SP_DialogSaveButton;
    case QDialogButtonBox::Open:
        return QStyle::SP_DialogOpenButton;
    case QDialogButtonBox::Cancel:
        return QStyle::SP_DialogCancelButton;
    case QDialogButtonBox::Close:
        return QStyle::SP_DialogCloseButton;
    case QDialogButtonBox::Apply:
        return QStyle::SP_DialogApplyButton;
    case QDialogButtonBox::Reset:
        return QStyle::SP_DialogResetButton;
    case QDialogButtonBox::Help:
        return QStyle::SP_DialogHelpButton;
    case QDialogButtonBox::Discard:
        return QStyle::SP_DialogDiscardButton;
    case QDialogButtonBox::Yes:
    case QDialogButtonBox::YesToAll:
        return QStyle::SP_DialogYesButton;
    case QDialogButtonBox::No:
    case QDialogButtonBox::NoToAll:
        return QStyle::SP_DialogNoButton;
    default:
        return QStyle::SP_CustomBase;
    }
}

// The button boxes' standard buttons take their pictures once, when made:
// those on screen take the new look's.
void refreshStandardButtons()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *box = qobject_cast<QDialogButtonBox *>(widget);
        if (!box || !box->style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons, nullptr, box))
            continue;
        for (QAbstractButton *button : box->buttons()) {
            const QStyle::StandardPixmap pixmap = standardPixmap(box->standardButton(button));
            if (pixmap != QStyle::SP_CustomBase)
                button->setIcon(box->style()->standardIcon(pixmap, nullptr, box));
        }
    }
}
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

void QStyleSheetManager::applySheet(const QString &name)
{
    if (!m_application)
        return;
    // The icons follow the look when they are next painted: repaint every
    // widget, also where the sheet's text happens not to change.
    const bool dark = isDarkSheet(name) && m_sheets.contains(name);
    const bool lookChanged = dark != QIconTheme::isDarkLook();
    QIconTheme::setDarkLook(dark);
    m_application->setStyleSheet(m_sheets.value(name));
    // The palette's link colours go with the look: light ones under Dark,
    // the style's own (the palette reset) under Light.
    if (dark) {
        QPalette links;
        links.setColor(QPalette::Link, DarkLink);
        links.setColor(QPalette::LinkVisited, DarkLinkVisited);
        QApplication::setPalette(links);
    } else if (QGuiApplication::palette().resolveMask() != 0) {
        QApplication::setPalette(QPalette());
    }
    if (lookChanged) {
        for (QWidget *widget : QApplication::allWidgets())
            widget->update();
        refreshStandardButtons();
        // Pictures kept as pixels are drawn again for the new look.
        QLookNotifier::instance()->notifyLookChanged();
    }
}

bool QStyleSheetManager::apply(CmdLineInterface *options)
{
    m_forced = options ? options->value(QStringLiteral("kiv.style")).toString() : QString();
    if (!m_forced.isEmpty()) {
        // An unknown forced name clears any style.
        applySheet(m_forced);
        return true;
    }
    QString stored;
    if (m_settings) {
        std::unique_ptr<LocalSettingsInterface> group(m_settings->localSettings(StyleGroupName));
        stored = group->value(SheetKey).toString();
    }
    if (m_sheets.contains(stored))
        setStyleSheet(stored);
    else
        applySheet(QStringLiteral("default"));
    return true;
}

bool QStyleSheetManager::setStyleSheet(const QString &name)
{
    if (!m_forced.isEmpty() || !m_sheets.contains(name))
        return false;
    if (m_settings) {
        std::unique_ptr<LocalSettingsInterface> group(m_settings->localSettings(StyleGroupName));
        group->setValue(SheetKey, name);
    }
    applySheet(name);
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
