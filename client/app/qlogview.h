#pragma once

#include "client/base/qcontextdata.h"

#include <QtWidgets/QPlainTextEdit>

class GlobalSettingsInterface;
class IfAppLog;
class KivInterface;
class LocalSettingsInterface;
class QCallback;

// The application log window: a read-only text window that follows the last
// lines of the core log, with a case-insensitive filter and a refresh. New
// lines are fetched on the GUI thread whenever the core log notifies. Keeps
// at most "logMaxLines" lines (default 500). GUI thread only.
class QLogView : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int DefaultMaxLines = 500;

    // Adopts the local settings (window geometry, key "geometry"); a global
    // settings object is deleted at once.
    QLogView(KivInterface *application, const QString &viewId, LocalSettingsInterface *local,
             GlobalSettingsInterface *global, const QContextData &context,
             QWidget *parent = nullptr);
    ~QLogView() override;

    QString filterText() const { return m_filter; }
    qint32 nextLine() const { return m_nextLine; }
    qint32 maxLines() const { return m_maxLines; }

public slots:
    // Fetches and shows the lines logged since the last fetch.
    void onCallback();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void setFilter();
    void refresh();

private:
    KivInterface *const m_application;
    LocalSettingsInterface *m_local = nullptr;
    IfAppLog *m_log = nullptr;
    QCallback *m_callback = nullptr;
    QString m_filter;
    qint32 m_nextLine = 0;
    qint32 m_maxLines = DefaultMaxLines;
};
