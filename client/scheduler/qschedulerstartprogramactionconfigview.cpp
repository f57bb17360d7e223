/*
 * Shows a program and its arguments as two text fields and writes them back when the OK button is
 * pressed. On load the stored argument list passes through joinArguments into one line, and
 * configureAction passes the edited line through splitArguments to get a list again. The two
 * static functions share one quoting rule and have to stay inverse to each other, so a change to
 * one needs the matching change in the other.
 */
#include "client/scheduler/qschedulerstartprogramactionconfigview.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

QSchedulerStartProgramActionConfigView::QSchedulerStartProgramActionConfigView(
    KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
    GlobalSettingsInterface *globalSettings, const QContextData &contextData, QWidget *parent)
    : QSchedulerItemConfigView(application, id, localSettings, globalSettings, contextData, parent)
{
    setObjectName(QStringLiteral("QSchedulerStartProgramActionConfigView"));
    setWindowTitle(tr("Execute program"));
    resize(365, 136);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    auto *programLabel = new QLabel(tr("Program:"), this);
    programLabel->setObjectName(QStringLiteral("label"));
    m_programEdit = new QLineEdit(this);
    m_programEdit->setObjectName(QStringLiteral("programEdit"));
    form->addRow(programLabel, m_programEdit);
    auto *argsLabel = new QLabel(tr("Arguments:"), this);
    argsLabel->setObjectName(QStringLiteral("label_2"));
    m_argsEdit = new QLineEdit(this);
    m_argsEdit->setObjectName(QStringLiteral("argsEdit"));
    form->addRow(argsLabel, m_argsEdit);
    layout->addLayout(form);
    layout->addLayout(makeButtonRow());
    connect(okButton(), &QPushButton::pressed, this,
            &QSchedulerStartProgramActionConfigView::configureAction);
}

QString QSchedulerStartProgramActionConfigView::joinArguments(const QStringList &arguments)
{
    QStringList quoted;
    for (QString argument : arguments) {
        // An empty argument must be quoted as well, or it would leave only a blank in the line and
        // be lost when the line is split again.
        const bool plain = !argument.isEmpty() && !argument.contains(QLatin1Char('"'))
            && std::none_of(argument.cbegin(), argument.cend(),
                            [](QChar c) { return c.isSpace(); });
        if (plain) {
            quoted.append(argument);
            continue;
        }
        // The loop variable is a copy, so the caller's list stays unchanged. For example, a"b is
        // shown as "a"""b", and an argument that is a single quote becomes five quotes in a row.
        argument.replace(QLatin1String("\""), QLatin1String("\"\"\""));
        quoted.append(QLatin1Char('"') + argument + QLatin1Char('"'));
    }
    return quoted.join(QLatin1Char(' '));
}

// Scans the line once, with `quoted` telling whether blanks separate arguments or belong to them.
// Quotes may open in the middle of an argument: x"a b"y gives the single argument xa by.
QStringList QSchedulerStartProgramActionConfigView::splitArguments(const QString &line)
{
    QStringList arguments;
    QString current;
    bool quoted = false;
    bool started = false; // a quoted empty argument counts too
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"')) {
            // Three quotes stand for a literal one only inside quotes. The loop's own increment
            // steps over the first of them, so adding 2 to i skips the whole group.
            if (quoted && line.mid(i, 3) == QLatin1String("\"\"\"")) {
                current += c;
                i += 2;
            } else {
                quoted = !quoted;
                started = true;
            }
        } else if (!quoted && c.isSpace()) {
            // A run of several blanks adds no empty arguments, because nothing has been started
            // between them.
            if (started || !current.isEmpty())
                arguments.append(current);
            current.clear();
            started = false;
        } else {
            current += c;
        }
    }
    // The last argument has no blank after it to end it. An unclosed quote also ends here, so "a b
    // without its closing quote still gives the argument a b.
    if (started || !current.isEmpty())
        arguments.append(current);
    return arguments;
}

void QSchedulerStartProgramActionConfigView::load()
{
    loadItem<IfGetStartProgram>([this](const IfGetStartProgram::Response &response) {
        m_programEdit->setText(response.programName);
        m_argsEdit->setText(joinArguments(response.programArgs));
    });
}

void QSchedulerStartProgramActionConfigView::configureAction()
{
    storeItem<IfSetStartProgram>([this](IfSetStartProgram::Request &request) {
        request.programName = m_programEdit->text();
        request.programArgs = splitArguments(m_argsEdit->text());
    });
}
