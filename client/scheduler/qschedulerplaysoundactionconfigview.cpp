/*
 * Builds the dialog that edits the path of a sound file. The line edit is the one holder of the
 * value: load() writes it from the Get response, getFilePath() writes it from a file picker, and
 * the user can type into it. Pressing Ok runs configureAction(), which puts whatever text is there
 * into the Set request, so picking a file alone changes nothing in the item.
 */
#include "client/scheduler/qschedulerplaysoundactionconfigview.h"

#include "client/app/qiconmanager.h"
#include "client/scheduler/qscheduleractioncommands.h"

#include <QtCore/QDir>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

QSchedulerPlaySoundActionConfigView::QSchedulerPlaySoundActionConfigView(
    KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
    GlobalSettingsInterface *globalSettings, const QContextData &contextData, QWidget *parent)
    : QSchedulerItemConfigView(application, id, localSettings, globalSettings, contextData, parent)
{
    setObjectName(QStringLiteral("QSchedulerPlaySoundActionConfigView"));
    setWindowTitle(tr("Play sound"));
    resize(372, 103);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    auto *label = new QLabel(tr("Sound file path:"), this);
    label->setObjectName(QStringLiteral("label"));
    row->addWidget(label);
    m_mediaSourceEdit = new QLineEdit(this);
    m_mediaSourceEdit->setObjectName(QStringLiteral("mediaSourceEdit"));
    row->addWidget(m_mediaSourceEdit);
    auto *open = new QToolButton(this);
    open->setObjectName(QStringLiteral("toolButton"));
    open->setText(tr("open"));
    open->setIcon(kivIcon(application, QStringLiteral("folder")));
    row->addWidget(open);
    layout->addLayout(row);
    layout->addLayout(makeButtonRow());
    connect(okButton(), &QPushButton::pressed, this,
            &QSchedulerPlaySoundActionConfigView::configureAction);
    // The picker opens on release, once the mouse button is up, while Ok acts on the press.
    connect(open, &QToolButton::released, this, &QSchedulerPlaySoundActionConfigView::getFilePath);
}

void QSchedulerPlaySoundActionConfigView::getFilePath()
{
    // Blocks until the picker closes and returns an empty string on cancel, so a path already in
    // the field stays. The filter offers WAV files; typed paths do not go through it.
    const QString path = QFileDialog::getOpenFileName(this, tr("Play Sound"), QDir::homePath(),
                                                      tr("Sound files (*.wav)"));
    if (!path.isEmpty())
        m_mediaSourceEdit->setText(path);
}

void QSchedulerPlaySoundActionConfigView::load()
{
    loadItem<IfGetPlaySoundAction>([this](const IfGetPlaySoundAction::Response &response) {
        m_mediaSourceEdit->setText(response.mediaSource);
    });
}

void QSchedulerPlaySoundActionConfigView::configureAction()
{
    storeItem<IfSetPlaySoundAction>([this](IfSetPlaySoundAction::Request &request) {
        // An empty field is passed on as it is; the action then describes itself as not configured
        // and plays nothing.
        request.mediaSource = m_mediaSourceEdit->text();
    });
}
