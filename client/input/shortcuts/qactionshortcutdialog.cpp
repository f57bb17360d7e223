/*
 * Shows a caption strip with an icon and waits for one key combination. A caller constructs the
 * dialog, sets caption and icon, runs exec and reads keyCode after acceptance. Shortcut handling
 * is switched off in the constructor and on in the destructor, so it follows the lifetime of the
 * object, not its visibility; keep instances short-lived.
 */
#include "client/input/shortcuts/qactionshortcutdialog.h"

#include "client/input/shortcuts/qactionshortcutmanager.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// White text on dark grey for the caption strip. Active and inactive groups get the same colours,
// so the strip looks the same when the window loses activation.
QPalette captionPalette()
{
    QPalette palette;
    const QColor grey(105, 105, 105);
    const QColor white(255, 255, 255);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Window, grey);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, white);
        palette.setColor(group, QPalette::Base, white);
    }
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    palette.setColor(QPalette::Disabled, QPalette::Base, grey);
    return palette;
}

QLabel *captionLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    // Without this the label would not paint the grey Window colour of its palette.
    label->setAutoFillBackground(true);
    label->setMargin(5);
    label->setPalette(captionPalette());
    return label;
}

} // namespace

// Being a Qt::Popup, the dialog closes on a click outside it; exec then returns without acceptance
// and the key code stays 0.
QActionShortcutDialog::QActionShortcutDialog(KivInterface *application, QWidget *,
                                             Qt::WindowFlags flags)
    : QDialog(nullptr, flags | Qt::Popup), m_application(application)
{
    setObjectName(QStringLiteral("QActionShortcutDialogClass"));
    resize(243, 78);
    setWindowTitle(tr("QActionShortcutDialog"));

    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);

    auto *horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // No gap, so that the icon and caption labels look like one continuous strip.
    horizontalLayout->setSpacing(0);
    m_iconLabel = captionLabel(QStringLiteral("configLabel_1"), this);
    m_captionLabel = captionLabel(QStringLiteral("configLabel_2"), this);
    m_captionLabel->setText(tr("TextLabel"));
    m_captionLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    horizontalLayout->addWidget(m_iconLabel);
    horizontalLayout->addWidget(m_captionLabel);
    verticalLayout->addLayout(horizontalLayout);

    m_infoLabel = new QLabel(this);
    m_infoLabel->setObjectName(QStringLiteral("label"));
    m_infoLabel->setText(tr("Press the key you want to assign as a shortcut"));
    m_infoLabel->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(m_infoLabel);

    setShortcutsEnabled(false);
}

QActionShortcutDialog::~QActionShortcutDialog()
{
    setShortcutsEnabled(true);
}

void QActionShortcutDialog::setCaption(const QString &text)
{
    m_captionLabel->setText(text);
}

void QActionShortcutDialog::setIcon(const QIcon &icon)
{
    m_iconLabel->setPixmap(icon.pixmap(16, QIcon::Normal, QIcon::Off));
}

void QActionShortcutDialog::keyPressEvent(QKeyEvent *event)
{
    // The QDialog handler is not called, so Escape does not reject the dialog and Enter does not
    // press a default button; both are captured as keys.
    const int key = event->key();
    if (key == 0 || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta
        || key == Qt::Key_Alt) {
        // A modifier alone is swallowed and the dialog keeps waiting for the key that goes with
        // it.
        event->accept();
        return;
    }
    // Modifiers and key share one integer: Ctrl+A is 0x04000000 | 0x41 = 0x04000041.
    // QActionShortcutManager::keyText splits it the same way.
    m_keyCode = int(event->modifiers()) | key;
    event->accept();
    accept();
}

void QActionShortcutDialog::setShortcutsEnabled(bool enabled)
{
    // Without a keyboard shortcut manager there is nothing to switch, and the capture works all
    // the same.
    if (QActionShortcutManager *manager = QActionShortcutManager::keyboard(m_application))
        manager->setEnabled(enabled);
}
