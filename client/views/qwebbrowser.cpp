/*
 * Turns an address into a shown page and a history entry. navigate() checks the text and load()
 * passes it either to loadLocal(), which finishes before it returns, or to a network request whose
 * end arrives later in onReplyFinished(). Both paths give the bytes to showContent() and end in
 * complete() or fail(), where the history and the location change. m_pendingUrl and m_pendingIndex
 * carry the target across the wait, and m_reply marks the one fetch whose signals still count.
 */
#include "client/views/qwebbrowser.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>
#include <QtCore/QStringDecoder>
#include <QtGui/QImage>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

namespace {

// QUrl keeps schemes in lower case, so the exact comparison here and in isRemote() also covers an
// address typed in capitals.
bool isLocal(const QUrl &url)
{
    return url.scheme() == QLatin1String("file") || url.scheme() == QLatin1String("qrc");
}

bool isRemote(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// Tries the charset the server named, then for HTML what the document itself declares, then UTF-8.
// An unknown charset name leaves the decoder invalid and so falls through to the next step.
QString decode(const QByteArray &data, const QByteArray &charset, bool html)
{
    QStringDecoder decoder;
    if (!charset.isEmpty())
        decoder = QStringDecoder(charset.constData());
    if (!decoder.isValid() && html)
        decoder = QStringDecoder::decoderForHtml(data);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(data);
}

} // namespace

QWebBrowser::QWebBrowser(QWidget *parent) : QWidget(parent), m_view(new QTextBrowser(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setObjectName(QStringLiteral("webBrowserPage"));
    // Every link goes through the same checks as a typed address.
    m_view->setOpenLinks(false);
    m_view->setOpenExternalLinks(false);
    connect(m_view, &QTextBrowser::anchorClicked, this, &QWebBrowser::onAnchorClicked);
}

QWebBrowser::~QWebBrowser()
{
    // The reply is detached while the browser is still whole; the network manager, a child object,
    // goes only later with the base class.
    cancelFetch();
}

bool QWebBrowser::isAllowed(const QUrl &url)
{
    return url.isValid() && (isLocal(url) || isRemote(url));
}

QString QWebBrowser::locationName() const
{
    return m_title.isEmpty() ? locationUrl() : m_title;
}

QString QWebBrowser::locationUrl() const
{
    return m_location.toString();
}

void QWebBrowser::navigate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        cancelFetch();
        m_view->clear();
        // With an empty location refresh() does nothing. The history and m_index stay as they are.
        m_location.clear();
        m_title.clear();
        return;
    }
    // Completes what was typed: a bare host name becomes an http address. The guess can also give
    // another scheme, ftp for a name that starts with "ftp.", so the check has to come after it.
    const QUrl url = QUrl::fromUserInput(trimmed);
    if (!isAllowed(url)) {
        const QString message =
            tr("The address \"%1\" cannot be opened: only http, https, file and qrc addresses "
               "are allowed.")
                .arg(trimmed);
        // A refusal replaces only what the view shows. m_location and the history keep the earlier
        // page, so refresh() brings it back.
        cancelFetch();
        showMessage(tr("Address not allowed"), message);
        emit navigateError(trimmed, message);
        return;
    }
    load(url, -1);
}

void QWebBrowser::goBack()
{
    // The target index is only passed along here; m_index moves in complete(). A step back that is
    // stopped on the way therefore leaves the position unchanged.
    if (canGoBack())
        load(m_history.at(m_index - 1), m_index - 1);
}

void QWebBrowser::goForward()
{
    if (canGoForward())
        load(m_history.at(m_index + 1), m_index + 1);
}

void QWebBrowser::goHome()
{
    navigate(m_home);
}

void QWebBrowser::refresh()
{
    // Passing the current index makes complete() overwrite the entry instead of adding one. A
    // failed page is in m_location too, so this is also the retry.
    if (!m_location.isEmpty())
        load(m_location, m_index);
}

void QWebBrowser::stop()
{
    cancelFetch();
}

void QWebBrowser::onAnchorClicked(const QUrl &link)
{
    const QUrl url = m_location.resolved(link);
    // A link such as "#part" resolves to the current page plus a fragment: scroll there without
    // loading the page again or adding to the history.
    if (url.matches(m_location, QUrl::RemoveFragment) && link.hasFragment()) {
        m_view->scrollToAnchor(link.fragment());
        return;
    }
    navigate(url.toString());
}

void QWebBrowser::cancelFetch()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    // Clearing and disconnecting come before abort(), which emits finished() at once; otherwise
    // onReplyFinished() would report the cancelled fetch as a failed page.
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void QWebBrowser::load(const QUrl &url, int index)
{
    cancelFetch();
    if (isLocal(url)) {
        loadLocal(url, index);
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // Redirects are followed, except from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(m_transferTimeoutMs);
    m_pendingUrl = url;
    m_pendingIndex = index;
    m_tooLarge = false;
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this,
            [this, reply = m_reply.data()](qint64 received, qint64 total) {
                // The total is -1 while the server gives no length, so the received bytes are
                // checked as well. An announced length over the limit ends the fetch at the first
                // progress report.
                if (reply != m_reply || (received <= m_maximumPageSize && total <= m_maximumPageSize))
                    return;
                // Set before abort(), which runs onReplyFinished() before it returns.
                m_tooLarge = true;
                reply->abort();
            });
    connect(m_reply, &QNetworkReply::finished, this, &QWebBrowser::onReplyFinished);
}

void QWebBrowser::loadLocal(const QUrl &url, int index)
{
    // A resource address such as "qrc:/a/b.html" becomes the file name ":/a/b.html".
    const QString path =
        url.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + url.path() : url.toLocalFile();
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        const QString reason = QFileInfo(path).isDir() ? tr("it is a folder") : file.errorString();
        fail(url, index, tr("The page %1 cannot be opened: %2").arg(url.toDisplayString(), reason));
        return;
    }
    // The network limit holds here too, and is checked before the file is read into memory.
    if (file.size() > m_maximumPageSize) {
        fail(url, index, tr("The page %1 is too large.").arg(url.toDisplayString()));
        return;
    }
    const QByteArray data = file.readAll();
    const QString mimeType = QMimeDatabase().mimeTypeForFileNameAndData(path, data).name();
    if (!showContent(url, data, mimeType, QByteArray())) {
        fail(url, index, tr("Pages of the type %1 cannot be shown.").arg(mimeType));
        return;
    }
    complete(url, index);
}

void QWebBrowser::onReplyFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != m_reply)
        return;
    // Cleared before anything is reported, so that listeners find isLoading() false and can start
    // a new navigation from their slots.
    m_reply = nullptr;
    // The reply is still emitting its signal and is read below, so its deletion has to wait for
    // the event loop.
    reply->deleteLater();
    const QUrl requested = m_pendingUrl;
    // Tested before the error, because the abort leaves an error of its own that would hide the
    // real reason.
    if (m_tooLarge) {
        fail(requested, m_pendingIndex,
             tr("The page %1 is too large.").arg(requested.toDisplayString()));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(requested, m_pendingIndex,
             tr("The page %1 cannot be opened: %2")
                 .arg(requested.toDisplayString(), reply->errorString()));
        return;
    }
    // After redirects this is the final address; it goes into the history and is the base for
    // relative links.
    const QUrl url = reply->url().isValid() ? reply->url() : requested;
    if (!isAllowed(url)) {
        fail(requested, m_pendingIndex,
             tr("The page %1 cannot be opened: it leads to %2.")
                 .arg(requested.toDisplayString(), url.toDisplayString()));
        return;
    }
    const QByteArray data = reply->readAll();
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    // For the header 'text/html; charset="utf-8"' the type becomes text/html and the loop finds
    // utf-8: mid(8) skips "charset=" and the quotes are removed.
    QString mimeType = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    QByteArray charset;
    const QStringList parameters = contentType.split(QLatin1Char(';'));
    for (qsizetype i = 1; i < parameters.size(); ++i) {
        const QString parameter = parameters.at(i).trimmed();
        if (parameter.startsWith(QLatin1String("charset="), Qt::CaseInsensitive))
            charset = parameter.mid(8).remove(QLatin1Char('"')).toLatin1();
    }
    if (mimeType.isEmpty())
        mimeType = QMimeDatabase().mimeTypeForFileNameAndData(url.path(), data).name();
    if (!showContent(url, data, mimeType, charset)) {
        fail(url, m_pendingIndex, tr("Pages of the type %1 cannot be shown.").arg(mimeType));
        return;
    }
    complete(url, m_pendingIndex);
}

// Chooses the display by type. The markdown test has to precede the general "text/" test, which
// would show the source. On false the view still holds the earlier page, since nothing is cleared
// until the content is known to be showable.
bool QWebBrowser::showContent(const QUrl &url, const QByteArray &data, const QString &mimeType,
                              const QByteArray &charset)
{
    QTextDocument *document = m_view->document();
    if (mimeType == QLatin1String("text/html") || mimeType == QLatin1String("application/xhtml+xml")) {
        m_view->clear();
        // Set before the content, so that relative references in it resolve against the page.
        document->setBaseUrl(url);
        m_view->setHtml(decode(data, charset, true));
    } else if (mimeType == QLatin1String("text/markdown")) {
        m_view->clear();
        document->setBaseUrl(url);
        m_view->setMarkdown(decode(data, charset, false));
    } else if (mimeType.startsWith(QLatin1String("text/"))
               || mimeType == QLatin1String("application/json")
               || mimeType == QLatin1String("application/xml")) {
        m_view->clear();
        m_view->setPlainText(decode(data, charset, false));
    } else if (mimeType.startsWith(QLatin1String("image/"))) {
        QImage image;
        if (!image.loadFromData(data))
            return false;
        m_view->clear();
        QTextCursor(document).insertImage(image, url.toString());
    } else {
        return false;
    }
    document->setBaseUrl(url);
    m_title = m_view->documentTitle();
    return true;
}

void QWebBrowser::showMessage(const QString &title, const QString &message)
{
    // Both texts may contain markup from an address, hence the escaping. The two-argument arg()
    // fills the places in one pass, so a "%2" inside the title is not replaced again.
    m_view->setHtml(QStringLiteral("<html><head><title>%1</title></head><body><h3>%1</h3><p>%2</p>"
                                   "</body></html>")
                        .arg(title.toHtmlEscaped(), message.toHtmlEscaped()));
}

void QWebBrowser::complete(const QUrl &url, int index)
{
    // A new entry drops everything after the current one: with four entries and m_index 1, entries
    // 2 and 3 go and the page becomes entry 2. On the first page m_index is -1 and nothing is
    // erased.
    if (index < 0 || index >= m_history.size()) {
        m_history.erase(m_history.begin() + (m_index + 1), m_history.end());
        m_history.append(url);
        m_index = int(m_history.size()) - 1;
    } else {
        // Stored again because a redirect may have changed the address.
        m_history[index] = url;
        m_index = index;
    }
    m_location = url;
    emit commandStateChange(CommandForward, canGoForward());
    emit commandStateChange(CommandBack, canGoBack());
    emit navigateComplete(url.toString());
}

// A failed page still becomes a history entry, so that refresh() and the back and forward steps
// can try it again. The old title is cleared to make locationName() give the address.
void QWebBrowser::fail(const QUrl &url, int index, const QString &message)
{
    showMessage(tr("Cannot open the page"), message);
    m_title.clear();
    emit navigateError(url.toString(), message);
    complete(url, index);
}
