#pragma once

#include "core/app/qcorecallback.h"
#include "core/app/qifptr.h"

#include <QtWidgets/QDialog>

class ArchivePlayerInterface;
class IfObjectProxy;
class IfTarnExportAviProgress;
class IfUnknownObject;
class KivInterface;
class QComboBox;
class QDateTimeEdit;
class QDialogButtonBox;
class QFileInfo;
class QLineEdit;
class QProgressBar;
class QToolButton;

// Exports a stretch of the current camera's recording to AVI files through
// the recorder plug-in's export object of the player's archive
// ("object.tarnAviExport.<player index>" of the camera's device). Finish
// cannot be set before Begin. Ok refuses a range that does not end after it
// begins, then starts the export, after asking whether to replace the files
// it would write that exist already; the files are named after the typed
// name without its last suffix. The dialog then shows its progress, polled
// every second without waiting for the answers, until the plug-in's finish
// message closes it with a box (information for a success, else a warning).
// Cancel during an export asks the plug-in to stop and waits for that
// message. GUI thread only.
class QExportAviDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ProgressPollMs = 1000;
    static constexpr unsigned ProgressWaitMs = 5000;

    QExportAviDialog(KivInterface *app, ArchivePlayerInterface *player, QWidget *parent = nullptr);
    ~QExportAviDialog() override;

    bool isExporting() const { return m_exporting; }
    int camera() const { return m_camera; }
    IfObjectProxy *exporter() const { return m_exporter.get(); }

    QWidget *paramsWidget() const { return m_params; }
    QLineEdit *cameraLineEdit() const { return m_cameraEdit; }
    QLineEdit *fileNameLineEdit() const { return m_fileNameEdit; }
    QToolButton *saveFileButton() const { return m_saveFileButton; }
    QDateTimeEdit *beginAtDateTimeEdit() const { return m_beginEdit; }
    QDateTimeEdit *finishAtDateTimeEdit() const { return m_finishEdit; }
    QComboBox *framerateComboBox() const { return m_framerate; }
    QProgressBar *progressBar() const { return m_progress; }
    QDialogButtonBox *buttonBox() const { return m_buttons; }

    // One progress poll (the timer's work): sends it and returns; the bar
    // follows when the answer comes. Skipped while an earlier poll is out,
    // unless that one has waited ProgressWaitMs.
    void pollProgress();

public slots:
    void accept() override;
    void reject() override;

private slots:
    void getSaveFileName();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void buildForm();
    // Asks before an export replaces files that exist; true to go on.
    bool mayReplace(const QFileInfo &target);
    void onExporterMessage(IfUnknownObject *message, qint64 value);
    void onProgressAnswered();
    void dropProgressPoll();

    KivInterface *m_app;
    ArchivePlayerInterface *m_player;
    QIfPtr<IfObjectProxy> m_exporter;
    int m_camera = 0;
    QCoreCallback m_callbacks;
    QIfPtr<IfTarnExportAviProgress> m_progressCommand; // the poll that is out
    int m_progressWaitedMs = 0;
    bool m_exporting = false;
    int m_timerId = 0;
    QString m_confirmedFile; // replacing it was confirmed in the file chooser

    QWidget *m_params = nullptr;
    QLineEdit *m_cameraEdit = nullptr;
    QLineEdit *m_fileNameEdit = nullptr;
    QToolButton *m_saveFileButton = nullptr;
    QDateTimeEdit *m_beginEdit = nullptr;
    QDateTimeEdit *m_finishEdit = nullptr;
    QComboBox *m_framerate = nullptr;
    QProgressBar *m_progress = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
