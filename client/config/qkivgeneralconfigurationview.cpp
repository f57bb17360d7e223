/*
 * Builds the general settings page and applies each change as soon as it is made, with no OK step.
 * The constructor lays out the groups, fills the controls from the application's services and
 * connects them to the handlers. Most controls are filled before they are connected, so that
 * showing a setting does not also set it. The handlers fetch their service again on each call,
 * except for the snapshot plug-in, which is kept in m_snapshots.
 */
#include "client/config/qkivgeneralconfigurationview.h"

#include "client/app/qiconmanager.h"
#include "client/app/qaudioplayer.h"
#include "client/app/qlanguagemanager.h"
#include "client/app/qstylesheetmanager.h"
#include "client/base/kivinterface.h"
#include "client/base/kivshellinterface.h"
#include "client/base/pluginmanagerinterface.h"
#include "client/base/snapshotinterface.h"
#include "client/config/qfontfallback.h"
#include "client/input/quickaccess/qquickaccessmanager.h"
#include "client/video/qvideodisplayfactory.h"
#include "core/media/qvideoacceleration.h"

#include <QtMultimedia/QMediaDevices>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QSpinBox>

namespace {
const QString SnapshotsObject = QStringLiteral("Snapshots");
const QString QuickAccessObject = QStringLiteral("QuickAccessManager");

// Gives null without an application or a plug-in manager. Callers pass the result through
// qobject_cast, which lets null through and also gives null for an object of another type.
QObject *namedObject(KivInterface *application, const QString &name)
{
    PluginManagerInterface *plugins = application ? application->plugins() : nullptr;
    return plugins ? plugins->object(name) : nullptr;
}

QLabel *makeGeneralLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}
} // namespace

QKivGeneralConfigurationView::QKivGeneralConfigurationView(
    KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
    GlobalSettingsInterface *globalSettings, const QContextData &contextData, QWidget *parent)
    : QViewWidget(application, id, localSettings, globalSettings, contextData, parent)
{
    setWindowTitle(QStringLiteral("QKivGeneralConfigurationView"));
    resize(1327, 1008);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_4"));
    grid->setContentsMargins(11, 11, 11, 11);

    auto *general = new QGroupBox(tr("General settings"), this);
    general->setObjectName(QStringLiteral("configGroupBox"));
    auto *generalGrid = new QGridLayout(general);
    QLabel *languageLabel = makeGeneralLabel("label_4", tr("Language"), general);
    languageLabel->setMinimumWidth(100);
    generalGrid->addWidget(languageLabel, 0, 0);
    m_language = new QComboBox(general);
    m_language->setObjectName(QStringLiteral("languageComboBox"));
    m_language->setMinimumWidth(150);
    generalGrid->addWidget(m_language, 0, 1);
    generalGrid->addWidget(makeGeneralLabel("label_3", tr("Visual style"), general), 1, 0);
    m_style = new QComboBox(general);
    m_style->setObjectName(QStringLiteral("styleComboBox"));
    generalGrid->addWidget(m_style, 1, 1);
    grid->addWidget(general, 0, 0);

    auto *media = new QGroupBox(tr("Video and audio"), this);
    media->setObjectName(QStringLiteral("configGroupBox_2"));
    auto *mediaGrid = new QGridLayout(media);
    QLabel *audioLabel = makeGeneralLabel("label_2", tr("Audio device"), media);
    audioLabel->setMinimumWidth(100);
    mediaGrid->addWidget(audioLabel, 0, 0);
    auto *audioRow = new QHBoxLayout;
    audioRow->setObjectName(QStringLiteral("horizontalLayout"));
    m_audio = new QComboBox(media);
    m_audio->setObjectName(QStringLiteral("audioComboBox"));
    audioRow->addWidget(m_audio);
    m_test = new QPushButton(tr("TEST"), media);
    m_test->setObjectName(QStringLiteral("testButton"));
    audioRow->addWidget(m_test);
    mediaGrid->addLayout(audioRow, 0, 1);
    m_hardware = new QCheckBox(tr("Use hardware accelerated decoding DXVA 2.0 when possible"), media);
    m_hardware->setObjectName(QStringLiteral("checkBox_2"));
    mediaGrid->addWidget(m_hardware, 1, 0, 1, 2);
    grid->addWidget(media, 1, 0);

    auto *other = new QGroupBox(tr("Other settings"), this);
    other->setObjectName(QStringLiteral("configGroupBox_1"));
    auto *otherGrid = new QGridLayout(other);
    otherGrid->addWidget(makeGeneralLabel("quickActionDelayLabel", tr("Quick access apply timeout"), other),
                         0, 0);
    m_delay = new QSpinBox(other);
    m_delay->setObjectName(QStringLiteral("quickActionDelaySpinBox"));
    // The range must be set before the manager's delay is shown further down, since a new spin box
    // stops at 99. The upper end is 10000 seconds, about 2 hours 46 minutes.
    m_delay->setRange(0, 10000000);
    m_delay->setSuffix(QStringLiteral("ms"));
    otherGrid->addWidget(m_delay, 0, 1);
    m_snapshotLabel = makeGeneralLabel("snapshotLabel", tr("Snapshot path"), other);
    otherGrid->addWidget(m_snapshotLabel, 1, 0);
    m_snapshotEdit = new QLineEdit(other);
    m_snapshotEdit->setObjectName(QStringLiteral("snapshotLineEdit"));
    otherGrid->addWidget(m_snapshotEdit, 1, 1, 1, 2);
    m_snapshotButton = new QPushButton(QStringLiteral("..."), other);
    m_snapshotButton->setObjectName(QStringLiteral("snapshotButton"));
    otherGrid->addWidget(m_snapshotButton, 1, 3);
    grid->addWidget(other, 2, 0);

    // The expanding spacers in rows 3 and 4 take the spare height, which keeps the groups at the
    // top and the note at the bottom.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
    auto *note = makeGeneralLabel("label", QString(), this);
    // Set explicitly so that the icon's HTML is rendered whatever Qt's automatic format detection
    // would make of the text.
    note->setTextFormat(Qt::RichText);
    // The picture is part of the text: made again with the look.
    kivFollowLook(note, QStringLiteral("text"), [note, application] {
        note->setText(kivIconHtml(application, QStringLiteral("info"), 16) + QStringLiteral(" ")
                      + tr("All changes made in language section will be visible after "
                           "application restart."));
    });
    note->setFont(fontOrDefault(QStringLiteral("MS Shell Dlg 2"), 8.25));
    grid->addWidget(note, 5, 0, 1, 2);
    // Column 1 takes the spare width, so the groups in column 0 do not stretch across the page.
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);

    // 1. Test tone.
    connect(m_test, &QPushButton::pressed, this, &QKivGeneralConfigurationView::testAudio);

    // 2., 3. Snapshot folder, when the plug-in offers it.
    m_snapshots = qobject_cast<SnapshotInterface *>(namedObject(application, SnapshotsObject));
    // Null when the plug-in is absent or lacks the interface; the whole row is then hidden. The
    // connections below are made either way, so the handlers test m_snapshots themselves.
    if (m_snapshots) {
        m_snapshotEdit->setText(m_snapshots->snapshotPath());
    } else {
        m_snapshotLabel->hide();
        m_snapshotEdit->hide();
        m_snapshotButton->hide();
    }
    connect(m_snapshotButton, &QPushButton::clicked, this,
            &QKivGeneralConfigurationView::selectSnapshotPath);
    connect(m_snapshotEdit, &QLineEdit::editingFinished, this,
            &QKivGeneralConfigurationView::updateSnapshotPath);

    // 4. Audio outputs.
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    // Each entry carries the device itself, so the handler needs no search by name. Only the
    // preselection below goes by description, and of two equal descriptions it finds the first.
    for (const QAudioDevice &device : outputs)
        m_audio->addItem(device.description(), QVariant::fromValue(device));
    // The activated signal comes only from a user's choice, so the preselection below does not
    // change the player's device.
    connect(m_audio, &QComboBox::activated, this, &QKivGeneralConfigurationView::audioDeviceChanged);
    auto *player = application ? dynamic_cast<QAudioPlayer *>(application->audio()) : nullptr;
    // Selects the player's device, or the system default when there is no player, the device is
    // null or it is not listed. For example, an unplugged headset gives -1 and the default output
    // is shown, though the player is not told. With no outputs at all the index stays -1 and
    // nothing is selected.
    int audioIndex = player ? m_audio->findText(player->device().description()) : -1;
    if (audioIndex < 0 || (player && player->device().isNull()))
        audioIndex = m_audio->findText(QMediaDevices::defaultAudioOutput().description());
    m_audio->setCurrentIndex(audioIndex);

    // Hardware decoding: the decoders' stored choice where hardware decoding
    // is offered. Elsewhere the box is off and disabled; the stored choice is
    // kept for a system that offers it.
    if (QVideoAcceleration::isOffered()) {
        auto *video
            = application ? dynamic_cast<QVideoDisplayFactory *>(application->video()) : nullptr;
        // The display factory's choice comes first and the global switch stands in without one,
        // the same preference hardwareDecodingChanged() uses when writing.
        m_hardware->setChecked(video ? video->hardwareDecoding() : QVideoAcceleration::isEnabled());
    } else {
        m_hardware->setEnabled(false);
        m_hardware->setToolTip(tr("Hardware decoding is not offered on this system."));
    }
    // Connected after the box is set, so opening the page does not write the choice back.
    connect(m_hardware, &QCheckBox::toggled, this,
            &QKivGeneralConfigurationView::hardwareDecodingChanged);

    // 5. Quick access timeout.
    if (auto *quick = qobject_cast<QQuickAccessManager *>(namedObject(application, QuickAccessObject))) {
        // The two connections tie box and manager together in both directions, and updateDelay()
        // ends the round trip. They are made before the box is filled, so the fill also reaches
        // quickActionDelayChanged(): a delay of 500 is handed back to the manager as the same 500.
        // Without the manager the box stays at 0 and is connected to nothing.
        connect(m_delay, &QSpinBox::valueChanged, this,
                &QKivGeneralConfigurationView::quickActionDelayChanged);
        connect(quick, &QQuickAccessManager::delayChanged, this,
                &QKivGeneralConfigurationView::updateDelay);
        if (quick->delay() != m_delay->value())
            m_delay->setValue(quick->delay());
    }

    // 6. Style.
    auto *kiv = dynamic_cast<KivShellInterface *>(application);
    // The visible text is translated, while the item data holds the fixed style sheet name that
    // styleChanged() passes on.
    m_style->addItem(tr("Dark"), QStringLiteral("kiv"));
    m_style->addItem(tr("Light"), QStringLiteral("win"));
    const QString style = kiv ? kiv->styleSheets()->currentStyleSheet() : QString();
    // Any sheet other than "kiv" shows as Light, including the empty name used when the
    // application is no shell. The connection follows afterwards, so this selection applies no
    // style.
    m_style->setCurrentIndex(style == QLatin1String("kiv") ? 0 : 1);
    connect(m_style, &QComboBox::currentIndexChanged, this,
            &QKivGeneralConfigurationView::styleChanged);

    // 7. Language.
    if (kiv) {
        m_language->addItems(kiv->languages()->languages());
        // A current language missing from the list gives -1, which leaves the box without a
        // selection.
        m_language->setCurrentIndex(m_language->findText(kiv->languages()->currentLanguage(),
                                                         Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    // This must stay after the filling: the first item added to an empty combo box becomes current
    // and emits this signal, which would switch the user to the first language in the list.
    connect(m_language, &QComboBox::currentIndexChanged, this,
            &QKivGeneralConfigurationView::languageChanged);
}

void QKivGeneralConfigurationView::languageChanged(int index)
{
    // The entry's text is itself the language name the manager supplied, so it goes back as it
    // stands.
    if (auto *kiv = dynamic_cast<KivShellInterface *>(application()))
        kiv->languages()->setLanguage(m_language->itemText(index));
}

void QKivGeneralConfigurationView::styleChanged(int index)
{
    // Takes the item data, not the text, because the text varies with the language.
    if (auto *kiv = dynamic_cast<KivShellInterface *>(application()))
        kiv->styleSheets()->setStyleSheet(m_style->itemData(index).toString());
}

void QKivGeneralConfigurationView::audioDeviceChanged(int index)
{
    // Without a player the box keeps the new choice but nothing else changes.
    if (auto *player = application() ? dynamic_cast<QAudioPlayer *>(application()->audio()) : nullptr)
        player->setDevice(m_audio->itemData(index).value<QAudioDevice>());
}

// Connected to the pressed signal, so the tone starts when the button goes down and not on its
// release.
void QKivGeneralConfigurationView::testAudio()
{
    if (auto *player = application() ? dynamic_cast<QAudioPlayer *>(application()->audio()) : nullptr)
        player->playTestTone();
}

void QKivGeneralConfigurationView::quickActionDelayChanged(int ms)
{
    // The manager is looked up again here; the constructor keeps no pointer to it.
    if (auto *quick = qobject_cast<QQuickAccessManager *>(namedObject(application(), QuickAccessObject)))
        quick->setDelay(ms);
}

// Follows delay changes made outside this page. If the user enters 300, the manager gets 300, and
// a delayChanged(300) coming back finds the box already equal and stops there.
void QKivGeneralConfigurationView::updateDelay(int ms)
{
    if (m_delay->value() != ms)
        m_delay->setValue(ms);
}

// With a display factory the choice goes through it; the global switch is written directly only
// when there is none.
void QKivGeneralConfigurationView::hardwareDecodingChanged(bool enabled)
{
    if (auto *video = application() ? dynamic_cast<QVideoDisplayFactory *>(application()->video())
                                    : nullptr)
        video->setHardwareDecoding(enabled);
    else
        QVideoAcceleration::setEnabled(enabled);
}

void QKivGeneralConfigurationView::selectSnapshotPath()
{
    const QString path = QFileDialog::getExistingDirectory(this, tr("Select snapshot path"),
                                                           m_snapshotEdit->text(),
                                                           QFileDialog::ShowDirsOnly);
    // Cancelling the folder dialog returns an empty path, and the present folder is then kept.
    if (path.isEmpty())
        return;
    m_snapshotEdit->setText(path);
    // Setting the text from code does not emit editingFinished, so the chosen folder has to be
    // handed to the plug-in here.
    if (m_snapshots)
        m_snapshots->setSnapshotPath(m_snapshotEdit->text());
}

// Runs when the user presses Enter or leaves the field, not on each key, so a half-typed path is
// not passed on while typing. The text is handed over as it stands.
void QKivGeneralConfigurationView::updateSnapshotPath()
{
    if (m_snapshots)
        m_snapshots->setSnapshotPath(m_snapshotEdit->text());
}
