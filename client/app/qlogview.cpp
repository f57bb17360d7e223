/*
 * Shows the application core's log as read-only text. The log's notifier leads to onCallback(),
 * which fetches the lines from m_nextLine on, drops those the filter rejects and appends the rest;
 * refresh() moves that position back and fetches again. Without a log the view stays empty.
 */
#include "client/app/qlogview.h"

#include "client/app/qcallback.h"
#include "client/base/cmdlineinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/settingsinterface.h"
#include "core/app/ifapp.h"
#include "core/app/ifapplog.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

QLogView::QLogView(KivInterface *application, const QString &viewId,
                   LocalSettingsInterface *local, GlobalSettingsInterface *global,
                   const QContextData &context, QWidget *parent)
    : QPlainTextEdit(parent), m_application(application)
{
    Q_UNUSED(viewId);
    Q_UNUSED(context);
    setObjectName(QStringLiteral("LogView"));
    if (m_application && m_application->cmdLine())
        m_maxLines = m_application->cmdLine()
                         ->value(QStringLiteral("logMaxLines"), DefaultMaxLines)
                         .toInt();
    // Past this many lines the editor drops the oldest from the top; Qt takes zero or less as no
    // limit.
    setMaximumBlockCount(m_maxLines);
    if (local) {
        // As a child of the view, the settings object is deleted only after the destructor body
        // has run, so the geometry can still be written there.
        m_local = local;
        m_local->setParent(this);
        // Restoring fails on an empty or unreadable value, as when nothing was stored yet, and the
        // default size is used.
        if (!restoreGeometry(m_local->value(QStringLiteral("geometry")).toByteArray()))
            resize(680, 300);
    }
    // This view reads nothing from the global settings but owns the object it is handed; deleting
    // null does no harm.
    delete global;

    setReadOnly(true);
    // The log lines are padded into columns, which line up only in a
    // fixed-pitch font.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, QColor(0, 0, 0, 255));
    colours.setColor(QPalette::Text, QColor(255, 255, 255, 255));
    setPalette(colours);

    if (m_application && m_application->core())
        m_log = queryUncounted<IfAppLog>(m_application->core()->log());
    if (m_log) {
        m_callback = new QCallback(this, SLOT(onCallback()), m_log->notifier(),
                                   m_application->log(), QCallback::DefaultCapacity);
        // Fetches what the log already holds, without waiting for the first notification.
        onCallback();
    }
}

QLogView::~QLogView()
{
    // The callback goes first so that no line arrives during destruction.
    delete m_callback;
    if (m_local)
        m_local->setValue(QStringLiteral("geometry"), saveGeometry());
}

void QLogView::onCallback()
{
    if (!m_log)
        return;
    QStringList lines;
    // The returned position is where the next call starts. It also moves past lines the filter
    // rejects, so those appear only after a refresh.
    m_nextLine = m_log->lines(lines, m_nextLine);
    static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
    for (QString &line : lines) {
        if (!m_filter.isEmpty() && !line.contains(m_filter, Qt::CaseInsensitive))
            continue;
        // Breaks are removed, not replaced, so each log line fills one text block and counts once
        // towards the maximum.
        line.remove(breaks);
        appendPlainText(line);
    }
}

void QLogView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    // Without a parent nothing else deletes the menu, hence the delete after exec(), which returns
    // once the menu has closed. Passing Qt::Popup keeps it a popup, as a bare setParent() would
    // reset the window flags.
    menu->setParent(nullptr, Qt::Popup);
    menu->addSeparator();
    menu->addAction(tr("Filter text"), this, &QLogView::setFilter);
    menu->addAction(tr("Refresh log"), this, &QLogView::refresh);
    menu->exec(event->globalPos());
    delete menu;
    event->accept();
}

void QLogView::showEvent(QShowEvent *event)
{
    // The editor scrolls its text cursor into view on the first show; the
    // cursor moved along with the first line appended, to its far end. The
    // window opens at the first column instead, where every line begins with
    // its date and time.
    QPlainTextEdit::showEvent(event);
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

void QLogView::setFilter()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, tr("Filter with text"), tr("Filter:"),
                                               QLineEdit::Normal, m_filter, &ok);
    // Cancelling keeps the old filter, and an empty text turns filtering off. Lines already shown
    // stay; the new filter applies to those fetched next.
    if (ok)
        m_filter = text;
}

void QLogView::refresh()
{
    // With a maximum of 1000, position 2500 goes back to 1500 and position 300 to 0, so no more is
    // fetched again than the view can hold. Position and filter are reset before onCallback(),
    // which reads both, and the text is cleared so that no line shows twice.
    m_nextLine = m_nextLine > m_maxLines ? m_nextLine - m_maxLines : 0;
    m_filter.clear();
    clear();
    onCallback();
}
