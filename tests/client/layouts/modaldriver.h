#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <deque>
#include <functional>

class QAction;
class QMenu;

namespace layoutview {

// Answers the modal dialogs, message boxes and popup menus that the code
// under test opens, one handler per window, in order. Every window it sees is
// described in `seen` (a menu by its entries joined with "|", a message box by
// its text, a dialog by its title). A window without a handler left is closed
// and listed in `unexpected`, so a test never hangs on it. The list of a
// combo box, which a test opens itself to pick from, is left alone.
class ModalDriver : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(QWidget *)>;

    ModalDriver();

    void then(Handler handler) { m_handlers.push_back(std::move(handler)); }

    // Handlers for the usual answers.
    static Handler chooseMenuEntry(const QString &text);
    static Handler closeWindow();
    static Handler clickButton(int standardButton);
    static Handler acceptIntDialog(int value);

    static QString describe(QWidget *window);
    static QStringList menuEntries(QMenu *menu);

    QStringList seen;
    QStringList unexpected;

private slots:
    void poll();

private:
    std::deque<Handler> m_handlers;
    QPointer<QWidget> m_current;
    QTimer m_timer;
};

} // namespace layoutview
