/*
 * Drives the web browser view through local files, resources and a tiny HTTP server, and checks
 * what it reports. An event recorder connected to the browser's signals collects completed
 * addresses, error messages and command states, which the tests compare with the browser's own
 * location and history. Local pages are checked straight after the call, while remote ones need
 * the event loop to run until the completion arrives. The tests also separate an address that is
 * refused, which leaves the current page alone, from a page that fails to load, which still
 * completes.
 */
#include "client/views/qwebbrowser.h"
#include "tests/support/kivtest.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtWidgets/QTextBrowser>

#include <gtest/gtest.h>

#include <map>

namespace {

// Records what the browser reports.
struct Events
{
    // The slots capture this, so the recorder has to stay at the same place in memory while the
    // browser can emit.
    explicit Events(QWebBrowser *browser)
    {
        QObject::connect(browser, &QWebBrowser::navigateComplete,
                         [this](const QString &url) { completed.append(url); });
        QObject::connect(browser, &QWebBrowser::navigateError,
                         [this](const QString &, const QString &message) { errors.append(message); });
        QObject::connect(browser, &QWebBrowser::commandStateChange,
                         [this](int command, bool on) { states[command] = on; });
    }
    QStringList completed;
    QStringList errors;
    // Holds the last state reported for each command. Looking up a command that was never reported
    // gives false.
    std::map<int, bool> states;
};

// A one-page-per-path HTTP server on 127.0.0.1. A path without a page is
// answered with 404; the path "/hold" is never answered.
class HttpServer : public QObject
{
public:
    struct Page
    {
        QByteArray contentType;
        QByteArray body;
    };

    HttpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
        // No port is given, so the system picks a free one and url() has to ask the server for it.
        m_server.listen(QHostAddress::LocalHost);
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    // Keyed by the exact path in the request line, with its leading slash.
    QHash<QByteArray, Page> pages;
    QList<QByteArray> requested;

private:
    void serve(QTcpSocket *socket)
    {
        // A request may arrive in pieces, so the bytes are gathered per socket until the blank
        // line that ends the headers.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        // The request line "GET /page HTTP/1.1" splits at spaces into "GET", "/page" and the rest,
        // so index 1 is the path. value() gives an empty array if there is no such part.
        const QByteArray path = buffer.split(' ').value(1);
        requested.append(path);
        // The path is recorded before this return, so a test can wait for the request and know
        // that the browser is still without an answer.
        if (path == "/hold")
            return;
        QByteArray response;
        if (pages.contains(path)) {
            const Page &page = pages[path];
            // Content-Length counts the bytes of the body, for example 9 for "just text".
            response = "HTTP/1.1 200 OK\r\nContent-Type: " + page.contentType
                       + "\r\nContent-Length: " + QByteArray::number(page.body.size())
                       + "\r\nConnection: close\r\n\r\n" + page.body;
        } else {
            response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        socket->write(response);
        // The socket closes only after the bytes still waiting to be written have gone out.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

class WebBrowserTest : public ::testing::Test
{
protected:
    // Returns the file's address in the form the browser reports it. The file is closed on return,
    // so its content is on disk before a test navigates to it.
    QString writePage(const QString &name, const QByteArray &html)
    {
        QFile file(QDir(dir.path()).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html);
        return QUrl::fromLocalFile(file.fileName()).toString();
    }

    QTemporaryDir dir;
    // Must come before events, whose initializer connects to it.
    QWebBrowser browser;
    Events events{&browser};
};

TEST_F(WebBrowserTest, LocalPagesBuildAHistory)
{
    const QString a = writePage("a.html", "<html><head><title>Page A</title></head>"
                                          "<body><a href=\"b.html\">B</a></body></html>");
    const QString b = writePage("b.html", "<html><head><title>Page B</title></head><body>b</body></html>");

    browser.navigate(a);
    // Checked without running the event loop, because a local page completes within navigate().
    EXPECT_EQ(events.completed, QStringList{a});
    EXPECT_EQ(browser.locationUrl(), a);
    EXPECT_EQ(browser.locationName(), QStringLiteral("Page A"));
    EXPECT_FALSE(events.states[QWebBrowser::CommandBack]);

    // A link goes through the browser's own navigation.
    emit browser.view()->anchorClicked(QUrl(QStringLiteral("b.html")));
    // The link is the relative "b.html", so it must have been resolved against the address of page
    // A.
    EXPECT_EQ(browser.locationUrl(), b);
    EXPECT_EQ(browser.locationName(), QStringLiteral("Page B"));
    EXPECT_TRUE(events.states[QWebBrowser::CommandBack]);
    EXPECT_FALSE(events.states[QWebBrowser::CommandForward]);

    browser.goBack();
    EXPECT_EQ(browser.locationUrl(), a);
    EXPECT_FALSE(events.states[QWebBrowser::CommandBack]);
    EXPECT_TRUE(events.states[QWebBrowser::CommandForward]);
    // Loading the page again must not cut off the forward entry for page B.
    browser.refresh();
    EXPECT_TRUE(browser.canGoForward());
    browser.goForward();
    EXPECT_EQ(browser.locationUrl(), b);
    // In order: the first page, the link, back, refresh and forward. The refresh completes like a
    // navigation, which is why page A appears twice in a row.
    EXPECT_EQ(events.completed, (QStringList{a, b, a, a, b}));

    // A new page after going back drops the forward entries.
    browser.goBack();
    browser.navigate(QStringLiteral("qrc:/icons/web.png"));
    EXPECT_EQ(browser.locationUrl(), QStringLiteral("qrc:/icons/web.png"));
    // Page B was ahead after going back, and the new address has taken its place.
    EXPECT_FALSE(browser.canGoForward());
    EXPECT_TRUE(events.errors.isEmpty()) << events.errors.join('\n').toStdString();

    // The empty address shows the empty page.
    browser.navigate(QString());
    EXPECT_TRUE(browser.locationUrl().isEmpty());
    EXPECT_TRUE(browser.view()->toPlainText().isEmpty());
}

TEST_F(WebBrowserTest, OtherKindsOfAddressAreRefused)
{
    const QString a = writePage("a.html", "<html><body>a</body></html>");
    browser.navigate(a);
    for (const char *address : {"javascript:alert(1)", "ftp://127.0.0.1/x", "mailto:a@b.c",
                                "data:text/html,<b>x</b>", "about:blank"}) {
        SCOPED_TRACE(address);
        // Cleared for each address, so that exactly one message per refusal can be checked.
        events.errors.clear();
        browser.navigate(QString::fromLatin1(address));
        ASSERT_EQ(events.errors.size(), 1);
        EXPECT_TRUE(events.errors[0].contains(QStringLiteral("only http, https, file and qrc")));
        EXPECT_EQ(browser.locationUrl(), a);
    }
    // Only the first page completed. A refused address reports an error but no completion, and the
    // location stays on page A.
    EXPECT_EQ(events.completed, QStringList{a});
    // Links are checked the same way.
    emit browser.view()->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
    EXPECT_EQ(browser.locationUrl(), a);
}

TEST_F(WebBrowserTest, AMissingPageCompletesWithAMessage)
{
    const QString missing = QUrl::fromLocalFile(QDir(dir.path()).filePath("none.html")).toString();
    browser.navigate(missing);
    // Unlike a refused address, a missing file counts as a completed navigation and reports an
    // error too.
    EXPECT_EQ(events.completed, QStringList{missing});
    ASSERT_EQ(events.errors.size(), 1);
    EXPECT_TRUE(browser.view()->toPlainText().contains(QStringLiteral("cannot be opened")));
}

TEST_F(WebBrowserTest, RemotePagesAreFetched)
{
    // The server lives in the test's own thread, so it can answer only while waitUntil() runs the
    // event loop.
    HttpServer server;
    // The literal is split before the "d" because that letter is a hexadecimal digit and would
    // otherwise become part of the preceding escape.
    server.pages.insert("/page", {"text/html; charset=utf-8",
                                  "<html><head><title>Remote \xc5\x81\xc3\xb3" "d\xc5\xba</title></head>"
                                  "<body>hello</body></html>"});
    server.pages.insert("/text", {"text/plain", "just text"});
    server.pages.insert("/big", {"text/plain", QByteArray(4096, 'x')});
    server.pages.insert("/binary", {"application/octet-stream", "\x01\x02"});

    browser.navigate(server.url("/page"));
    ASSERT_TRUE(kivtest::waitUntil([&] { return events.completed.size() == 1; }, 20000));
    EXPECT_EQ(events.completed[0], server.url("/page"));
    EXPECT_EQ(browser.locationName(), QString::fromUtf8("Remote \xc5\x81\xc3\xb3" "d\xc5\xba"));
    EXPECT_TRUE(events.errors.isEmpty());

    browser.navigate(server.url("/text"));
    ASSERT_TRUE(kivtest::waitUntil([&] { return events.completed.size() == 2; }, 20000));
    EXPECT_EQ(browser.view()->toPlainText(), QStringLiteral("just text"));

    struct Case
    {
        const char *path;
        const char *reason;
    };
    // Low enough that the 4096 bytes of "/big" go over it.
    browser.setMaximumPageSize(1024);
    for (const Case &c : {Case{"/missing", "cannot be opened"}, Case{"/big", "too large"},
                          Case{"/binary", "cannot be shown"}}) {
        SCOPED_TRACE(c.path);
        // The completed list keeps growing over the cases, so each one waits for a single entry
        // more than before.
        const qsizetype before = events.completed.size();
        events.errors.clear();
        browser.navigate(server.url(QString::fromLatin1(c.path)));
        ASSERT_TRUE(kivtest::waitUntil([&] { return events.completed.size() == before + 1; }, 20000));
        // The location moves to the failed address, as it does for a page that loaded.
        EXPECT_EQ(browser.locationUrl(), server.url(QString::fromLatin1(c.path)));
        ASSERT_EQ(events.errors.size(), 1);
        EXPECT_TRUE(events.errors[0].contains(QString::fromLatin1(c.reason)))
            << events.errors[0].toStdString();
    }
}

TEST_F(WebBrowserTest, StopEndsAFetchWithoutCompletingIt)
{
    HttpServer server;
    browser.navigate(server.url("/hold"));
    // Waiting until the server has seen the request makes sure that stop() interrupts a fetch that
    // is really under way.
    ASSERT_TRUE(kivtest::waitUntil([&] { return !server.requested.isEmpty(); }, 20000));
    EXPECT_TRUE(browser.isLoading());
    browser.stop();
    EXPECT_FALSE(browser.isLoading());
    // Gives a late signal from the stopped fetch time to show up before the lists are checked.
    kivtest::pumpFor(50);
    EXPECT_TRUE(events.completed.isEmpty());
    EXPECT_TRUE(events.errors.isEmpty());
    // No page was shown before, so the location is still empty.
    EXPECT_TRUE(browser.locationUrl().isEmpty());
}

} // namespace
