#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkReply>
#include <QtWidgets/QWidget>

class QNetworkAccessManager;
class QTextBrowser;

// The browser component of the web view: shows one page at a time with a
// history, in a QTextBrowser (rich text, plain text and images; no scripts).
// Pages come from "file:" and "qrc:" URLs, or over the network for "http:"
// and "https:"; every other kind of address is refused with a message and
// changes nothing.
//
// A navigation ends with navigateComplete(url), also when the page could not
// be had (the page then says why, and refresh() tries again). After each
// navigation commandStateChange reports whether going forward (command 1)
// and back (command 2) is possible. An empty address shows an empty page.
//
// GUI thread only. At most one fetch runs; a new navigation or stop() ends
// the one in progress without completing it.
class QWebBrowser : public QWidget
{
    Q_OBJECT

public:
    enum Command { CommandForward = 1, CommandBack = 2 };

    static constexpr qint64 DefaultMaximumPageSize = 32 * 1024 * 1024;
    static constexpr int DefaultTransferTimeoutMs = 30000;

    explicit QWebBrowser(QWidget *parent = nullptr);
    ~QWebBrowser() override;

    // True for the kinds of address the browser opens.
    static bool isAllowed(const QUrl &url);

    // The title of the page shown, or its address when it has none.
    QString locationName() const;
    // The address of the page shown; empty for the empty page.
    QString locationUrl() const;
    bool canGoBack() const { return m_index > 0; }
    bool canGoForward() const { return m_index >= 0 && m_index + 1 < m_history.size(); }
    bool isLoading() const { return m_reply != nullptr; }

    // The page goHome() opens; empty shows the empty page.
    void setHomeUrl(const QString &url) { m_home = url; }
    QString homeUrl() const { return m_home; }

    QTextBrowser *view() const { return m_view; }

    // Test seams: the largest page accepted from the network and the time a
    // fetch may stall.
    void setMaximumPageSize(qint64 bytes) { m_maximumPageSize = bytes; }
    void setTransferTimeout(int ms) { m_transferTimeoutMs = ms; }

public slots:
    void navigate(const QString &url);
    void goBack();
    void goForward();
    void goHome();
    void refresh();
    void stop();

signals:
    void commandStateChange(int command, bool enabled);
    void navigateComplete(const QString &url);
    // A refused address or a page that could not be had, with the reason.
    void navigateError(const QString &url, const QString &message);

private:
    // Opens `url`; on completion it becomes history entry `index` (-1: a new
    // entry after the current one).
    void load(const QUrl &url, int index);
    void loadLocal(const QUrl &url, int index);
    void onReplyFinished();
    void onAnchorClicked(const QUrl &url);
    void cancelFetch();
    // Shows a page from its bytes; false when the kind is not shown.
    bool showContent(const QUrl &url, const QByteArray &data, const QString &mimeType,
                     const QByteArray &charset);
    void showMessage(const QString &title, const QString &message);
    void complete(const QUrl &url, int index);
    void fail(const QUrl &url, int index, const QString &message);

    QTextBrowser *m_view;
    QNetworkAccessManager *m_network = nullptr; // made on first use
    QPointer<QNetworkReply> m_reply;
    QUrl m_pendingUrl;
    int m_pendingIndex = -1;
    bool m_tooLarge = false;
    QList<QUrl> m_history;
    int m_index = -1;
    QUrl m_location;
    QString m_title;
    QString m_home;
    qint64 m_maximumPageSize = DefaultMaximumPageSize;
    int m_transferTimeoutMs = DefaultTransferTimeoutMs;
};
