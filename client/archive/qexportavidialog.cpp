/*
 * Takes an AVI export from the input form to the finish message. The constructor fills the form
 * from the player's map range and the current camera and looks up the export object; accept checks
 * the input, sends the start command and turns the dialog into a progress display. From then on a
 * timer polls the progress, until a finish message reaches onExporterMessage, which closes the
 * dialog. m_exporting marks that phase: it blocks a second start and turns reject into a cancel
 * request.
 */
#include "client/archive/qexportavidialog.h"

#include "client/app/qiconmanager.h"
#include "client/app/kivcore.h"
#include "client/app/qcmddialog.h"
#include "client/base/archiveinterface.h"
#include "client/base/currentiteminterface.h"
#include "client/base/kivinterface.h"
#include "core/app/ifapp.h"
#include "core/app/ifiomanager.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qcoretimeutils.h"
#include "core/objects/ifdevicemanager.h"
#include "core/objects/ifobjectproxy.h"
#include "core/objects/qobjectkey.h"
#include "messages/qtarnmessages.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimerEvent>
#include <QtGui/QIcon>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// The name the export's files are given ("base.avi", or "base_01.avi", ...
// for the parts of a large export): the typed file name whole, without the
// ".avi" it may end with, in any case. Other dots are part of the name:
// "Gate 12.30" gives "Gate 12.30", "clip.part1.AVI" gives "clip.part1".
QString exportBaseName(const QFileInfo &target)
{
    static const QLatin1String Suffix(".avi");
    QString name = target.fileName();
    // Just one suffix goes: "video.avi.avi" gives "video.avi". The bare name ".avi" gives an empty
    // string, which accept refuses.
    if (name.endsWith(Suffix, Qt::CaseInsensitive))
        name.chop(Suffix.size());
    return name;
}

// The recorder plug-in's text for an export that ended well: "Export
// success", alone or followed by where the recordings end.
bool isSuccessText(const QString &text)
{
    static const char *const Success = "Export success";
    // Both the English text and its translation count, so the verdict does not depend on the
    // language the message arrives in.
    for (const QString &success :
         {QString::fromLatin1(Success),
          QCoreApplication::translate("QTarnAviExportConnection", Success)}) {
        // The ". " is part of the test, so that a text which merely begins alike, such as "Export
        // successful", is no success.
        if (text == success || text.startsWith(success + QLatin1String(". ")))
            return true;
    }
    return false;
}

// The files an export named `dir/base.*` writes that exist already: the
// single file "base.avi" and the parts "base_01.avi", "base_02.avi", ... of
// an export too large for one file.
QStringList existingExportFiles(const QFileInfo &target)
{
    const QString baseName = exportBaseName(target);
    const QDir dir(target.path());
    // The name is escaped so that its dots and brackets match only themselves. For "gate" this
    // takes "gate.avi", "gate_01.avi" and "gate_100.avi", but not "gate_1.avi": a part number has
    // at least two digits.
    const QRegularExpression name(QStringLiteral("^%1(_\\d{2,})?\\.avi$")
                                      .arg(QRegularExpression::escape(baseName)));
    QStringList found;
    // Links count too, also those that lead nowhere: the export would
    // write there.
    const QStringList entries
        = dir.entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QString &entry : entries) {
        if (name.match(entry).hasMatch())
            found << dir.filePath(entry);
    }
    return found;
}

} // namespace

QExportAviDialog::QExportAviDialog(KivInterface *app, ArchivePlayerInterface *player,
                                   QWidget *parent)
    : QDialog(parent), m_app(app), m_player(player), m_callbacks(app ? app->guiThread() : nullptr)
{
    buildForm();
    m_progress->hide();

    // Finish never goes before Begin, whichever of the two is edited.
    connect(m_beginEdit, &QDateTimeEdit::dateTimeChanged, m_finishEdit,
            &QDateTimeEdit::setMinimumDateTime);
    if (m_player) {
        // Set after the connection above is made, so that this first Begin already becomes the
        // minimum of Finish.
        m_beginEdit->setDateTime(QCoreTimeUtils::fromMSecs(m_player->mapBegin()));
        m_finishEdit->setDateTime(QCoreTimeUtils::fromMSecs(m_player->mapEnd()));
    }
    m_fileNameEdit->setText(QDir::homePath() + QStringLiteral("/video.avi"));

    // The channel of the current item gives both the device, whose export object is used, and the
    // index of the camera to export.
    const QString channel = app && app->current() ? app->current()->videoChannel() : QString();
    const QObjectKey key(channel);
    m_camera = key.index;

    IfDeviceManager *devices = deviceManager(app);
    IfDeviceInfo *raw = nullptr;
    // The dialog still opens without a device: the camera field stays empty, and accept then fails
    // the command for want of an exporter.
    if (!devices || !devices->deviceInfo(key.device, &raw) || !raw)
        return;
    const QIfPtr<IfDeviceInfo> info = QIfPtr<IfDeviceInfo>::adopt(raw);

    // The player's index picks the export object: player 2 uses "object.tarnAviExport.2", and a
    // dialog without a player uses number 0.
    const int reader = m_player ? m_player->index() : 0;
    const QString name = info->itemKey(QStringLiteral("object.tarnAviExport.%1").arg(reader));
    if (const auto exporter = findObject<IfObjectProxy>(app, name))
        m_exporter = exporter;
    m_cameraEdit->setText(info->title() + QStringLiteral(": ")
                          + info->objectName(QStringLiteral("video"), m_camera));
    // Connected before an export can start, so that a finish message following the start at once
    // is not missed.
    if (m_exporter)
        m_callbacks.connect(m_exporter->messageNotify(), this,
                            &QExportAviDialog::onExporterMessage);
}

QExportAviDialog::~QExportAviDialog()
{
    // The callbacks go first, while the members that their handlers use still exist.
    m_callbacks.clear();
}

// Builds the widgets and wires the buttons. The input rows share the parent m_params, apart from
// the progress bar and the buttons, so that accept can hide them in one call.
void QExportAviDialog::buildForm()
{
    setObjectName(QStringLiteral("QExportAviDialog"));
    resize(400, 243);
    setWindowTitle(tr("Export AVI"));

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    m_params = new QWidget(this);
    m_params->setObjectName(QStringLiteral("paramsWidget"));
    auto *form = new QFormLayout(m_params);
    form->setObjectName(QStringLiteral("formLayout"));

    auto label = [this](const char *object, const QString &text) {
        auto *l = new QLabel(text, m_params);
        l->setObjectName(QLatin1String(object));
        return l;
    };

    m_cameraEdit = new QLineEdit(m_params);
    m_cameraEdit->setObjectName(QStringLiteral("cameraLineEdit"));
    m_cameraEdit->setReadOnly(true);
    form->addRow(label("cameraLabel", tr("Camera:")), m_cameraEdit);

    auto *fileRow = new QHBoxLayout();
    fileRow->setObjectName(QStringLiteral("horizontalLayout"));
    m_fileNameEdit = new QLineEdit(m_params);
    m_fileNameEdit->setObjectName(QStringLiteral("fileNameLineEdit"));
    m_saveFileButton = new QToolButton(m_params);
    m_saveFileButton->setObjectName(QStringLiteral("saveFileButton"));
    m_saveFileButton->setIcon(kivIcon(m_app, QStringLiteral("folder")));
    m_saveFileButton->setText(tr("Browse ..."));
    m_saveFileButton->setToolTip(tr("Browse ..."));
    fileRow->addWidget(m_fileNameEdit);
    fileRow->addWidget(m_saveFileButton);
    form->addRow(label("fileNameLabel", tr("File name:")), fileRow);

    m_beginEdit = new QDateTimeEdit(m_params);
    m_beginEdit->setObjectName(QStringLiteral("beginAtDateTimeEdit"));
    form->addRow(label("beginAtLabel", tr("Begin at:")), m_beginEdit);

    m_finishEdit = new QDateTimeEdit(m_params);
    m_finishEdit->setObjectName(QStringLiteral("finishAtDateTimeEdit"));
    form->addRow(label("finishAtLabel", tr("Finish at:")), m_finishEdit);

    m_framerate = new QComboBox(m_params);
    m_framerate->setObjectName(QStringLiteral("framerateComboBox"));
    // accept reads the rate back from the item's text with toInt, so a translation has to stay a
    // plain number.
    m_framerate->addItem(tr("25"));
    m_framerate->addItem(tr("30"));
    m_framerate->setCurrentIndex(0);
    form->addRow(label("framerateLabel", tr("Framerate:")), m_framerate);

    layout->addWidget(m_params);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setValue(0);
    layout->addWidget(m_progress);

    m_buttons = new QDialogButtonBox(this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    m_buttons->setOrientation(Qt::Horizontal);
    m_buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(m_buttons);

    // Both buttons lead to the overrides here: Ok must not close the dialog when an export starts,
    // nor Cancel while one is being stopped.
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QExportAviDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QExportAviDialog::reject);
    connect(m_saveFileButton, &QToolButton::clicked, this, &QExportAviDialog::getSaveFileName);
}

void QExportAviDialog::getSaveFileName()
{
    const QString file = QFileDialog::getSaveFileName(this, tr("Save as"), QDir::homePath(),
                                                      tr("AVI files (*.avi)"));
    // The chooser was cancelled: the typed name and an earlier confirmation stay as they are.
    if (file.isEmpty())
        return;
    m_fileNameEdit->setText(file);
    // The chooser has asked already whether to replace this file.
    m_confirmedFile = QFileInfo(file).absoluteFilePath();
}

// Asks one question for all the files found, and none when nothing would be replaced or the
// chooser has already asked about the only one.
bool QExportAviDialog::mayReplace(const QFileInfo &target)
{
    const QStringList existing = existingExportFiles(target);
    if (existing.isEmpty())
        return true;
    // The chooser's answer covers only the file it named. With "base_01.avi" there too, or a name
    // edited since, the question is asked. Choosing "clip" confirms nothing about "clip.avi", so
    // that is asked about as well.
    if (existing.size() == 1 && QFileInfo(existing.first()).absoluteFilePath() == m_confirmedFile
        && target.absoluteFilePath() == m_confirmedFile)
        return true;
    QString text;
    if (existing.size() == 1) {
        text = tr("%1 already exists.\nDo you want to replace it?")
                   .arg(QFileInfo(existing.first()).fileName());
    } else {
        // Up to three names are listed: with five files the text says 5 and shows three names and
        // "...".
        QStringList names;
        for (const QString &path : existing.mid(0, 3))
            names << QFileInfo(path).fileName();
        if (existing.size() > 3)
            names << QStringLiteral("...");
        // The names are filled in last, so that a "%1" inside a file name is not taken for a place
        // marker.
        text = tr("%1 files of this export already exist: %2.\nDo you want to replace them?")
                   .arg(existing.size())
                   .arg(names.join(QStringLiteral(", ")));
    }
    // No is the default button, so pressing Enter by habit replaces nothing.
    return QMessageBox::warning(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No)
        == QMessageBox::Yes;
}

// Sends nothing until the checks have passed. Bad input keeps the dialog open, a command that
// cannot be created or fails closes it as rejected, and a started export keeps it open to show
// progress.
void QExportAviDialog::accept()
{
    // The Ok button is disabled during an export, but this public slot can still be called.
    if (m_exporting)
        return;
    // Refused here, in words, with what was typed kept: the recorder would
    // only answer with a bare error, and the dialog would close.
    if (m_finishEdit->dateTime() <= m_beginEdit->dateTime()) {
        // The minimum set on Finish still lets it equal Begin, which would be an empty range.
        QMessageBox::warning(this, windowTitle(),
                             tr("\"Finish at\" must be later than \"Begin at\"."),
                             QMessageBox::Ok);
        m_finishEdit->setFocus();
        return;
    }
    // Blanks around the typed text would otherwise become part of the path or the name.
    const QFileInfo file(m_fileNameEdit->text().trimmed());
    // A name of nothing but a folder or a suffix would write ".avi" files.
    if (exportBaseName(file).isEmpty()) {
        QMessageBox::warning(this, windowTitle(), tr("Enter the name of the file to write."),
                             QMessageBox::Ok);
        m_fileNameEdit->setFocus();
        return;
    }
    // No keeps the dialog open with what was typed.
    if (!mayReplace(file))
        return;
    const QIfPtr<IfTarnExportAviStart> command = createItem<IfTarnExportAviStart>(m_app);
    if (!command) {
        QDialog::reject();
        return;
    }
    // The cast is unchecked: the type has to be the request that this command carries.
    auto *request = static_cast<QTarnExportAviStartRequest *>(command->request());
    request->camera = m_camera;
    // Folder and name travel apart, and the name without its suffix: "/data/gate.avi" gives
    // "/data" and "gate". mayReplace uses the same base name, so the question concerns the names
    // this request leads to.
    request->path = file.path();
    request->baseName = exportBaseName(file);
    request->fps = m_framerate->currentText().toInt();
    request->startTime = m_beginEdit->dateTime().toMSecsSinceEpoch();
    request->endTime = m_finishEdit->dateTime().toMSecsSinceEpoch();

    // Without an exporter nobody would answer the command, so it is failed here and takes the same
    // path through runCommand as a refused one.
    if (m_exporter)
        m_exporter->sendCommand(command.get());
    else
        command->fail(QCmdResult::NoDestination); // no export object for the camera's device
    if (!QCmdDialog::runCommand(command.get(), this, m_app ? m_app->log() : nullptr,
                                QCmdDialog::DefaultMessage)) {
        QDialog::reject();
        return;
    }
    // The command's success means only that the export has started; how it ends comes later, in
    // onExporterMessage.
    m_exporting = true;
    // Cancel stays enabled, as it is the way to stop the export.
    if (QPushButton *ok = m_buttons->button(QDialogButtonBox::Ok))
        ok->setEnabled(false);
    m_params->hide();
    m_progress->show();
    m_timerId = startTimer(ProgressPollMs);
}

// Closes at once when no export runs. During one it sends the cancel command and leaves the dialog
// open; if that command cannot be created, the dialog closes after all. Escape and closing the
// window come here too, since QDialog routes both to reject.
void QExportAviDialog::reject()
{
    if (m_exporting && m_exporter) {
        if (const QIfPtr<IfTarnExportAviCancel> cancel = createItem<IfTarnExportAviCancel>(m_app)) {
            // The plug-in's finish message closes the dialog.
            m_exporter->sendCommand(cancel.get());
            return;
        }
    }
    QDialog::reject();
}

void QExportAviDialog::timerEvent(QTimerEvent *event)
{
    // Timers other than the progress timer belong to the base class.
    if (event->timerId() != m_timerId) {
        QDialog::timerEvent(event);
        return;
    }
    pollProgress();
}

void QExportAviDialog::pollProgress()
{
    if (!m_exporter)
        return;
    // One poll at a time; the answer comes through the command's notifier,
    // so the GUI never waits for the recorder. A poll unanswered for the
    // wait limit gives way to a new one.
    if (m_progressCommand) {
        // The wait is counted in calls, not measured: after four ticks it stands at 4000 and the
        // poll is kept, at the fifth it reaches 5000, and the poll is dropped and replaced in the
        // same call.
        m_progressWaitedMs += ProgressPollMs;
        if (m_progressWaitedMs < int(ProgressWaitMs))
            return;
        dropProgressPoll();
    }
    const QIfPtr<IfTarnExportAviProgress> command = createItem<IfTarnExportAviProgress>(m_app);
    if (!command)
        return;
    // Stored and connected before it is sent, because the answer may come during sendCommand and
    // onProgressAnswered looks at this member.
    m_progressCommand = command;
    m_progressWaitedMs = 0;
    m_callbacks.connect(command->notifier(), this, &QExportAviDialog::onProgressAnswered);
    m_exporter->sendCommand(command.get());
    // It may have been answered before the notification could be queued.
    onProgressAnswered();
}

// Called by the notifier and directly by pollProgress, so it may run twice for one poll. The first
// call that finds the command finished clears the member; a later one then returns at the first
// test.
void QExportAviDialog::onProgressAnswered()
{
    if (!m_progressCommand || !m_progressCommand->isFinished())
        return;
    // This reference keeps the command alive once the member is cleared, as its response is still
    // to be read.
    const QIfPtr<IfTarnExportAviProgress> command = m_progressCommand;
    m_callbacks.disconnect(command->notifier());
    m_progressCommand.clear();
    // A failed poll leaves the bar where it stands; the next tick asks again.
    if (command->isSucceeded())
        m_progress->setValue(
            static_cast<QTarnExportAviProgressResponse *>(command->response())->progress);
}

// Gives up the poll that is out, if there is one. It disconnects before cancelling, so that the
// cancel does not call back into onProgressAnswered.
void QExportAviDialog::dropProgressPoll()
{
    if (!m_progressCommand)
        return;
    m_callbacks.disconnect(m_progressCommand->notifier());
    m_progressCommand->cancel();
    m_progressCommand.clear();
}

// Receives the exporter's messages and picks out the finish message by its type. The timer and the
// open poll end before the box appears, because the box runs an event loop of its own in which
// ticks would go on.
void QExportAviDialog::onExporterMessage(IfUnknownObject *message, qint64)
{
    const QIfPtr<IfTarnExportAviFinished> finished
        = QIfPtr<IfTarnExportAviFinished>::query(message);
    if (!finished)
        return;
    const QString text = static_cast<QTarnExportAviFinishedData *>(finished->data())->message;
    // No polls behind the message box.
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    dropProgressPoll();
    hide();
    if (isSuccessText(text))
        QMessageBox::information(this, tr("Export finished"), text, QMessageBox::Ok);
    else
        QMessageBox::warning(this, tr("Export finished"), text, QMessageBox::Ok);
    // The base class is called directly, since the override returns at once while m_exporting is
    // set. The result is Accepted for a failed or cancelled export too; only the box tells them
    // apart.
    QDialog::accept();
}
