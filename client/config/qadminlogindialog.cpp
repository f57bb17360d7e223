#include "client/config/qadminlogindialog.h"

#include "client/app/qiconmanager.h"
#include "client/app/qadminmanager.h"
#include "client/base/adminmanagerinterface.h"
#include "client/base/kivinterface.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>

#include <QtGui/QIcon>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

QAdminLoginDialog::QAdminLoginDialog(KivInterface *application, QWidget *parent)
    : QDialog(parent), m_application(application)
{
    setObjectName(QStringLiteral("QAdminLoginDialog"));
    setWindowTitle(tr("Administrator verification"));
    setWindowIcon(kivIcon(application, QStringLiteral("locked")));
    resize(259, 134);

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    m_passwordLabel = new QLabel(tr("Enter administrator password :"), this);
    m_passwordLabel->setObjectName(QStringLiteral("passwordLabel"));
    layout->addWidget(m_passwordLabel);

    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_password);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setTextFormat(Qt::RichText);
    m_errorLabel->setText(QStringLiteral("<span style=\" font-size:8pt; font-weight:600; "
                                         "color:#aa0000;\">%1</span>")
                              .arg(tr("Wrong password ! Please try again.")));
    layout->addWidget(m_errorLabel);

    m_waitLabel = new QLabel(this);
    m_waitLabel->setObjectName(QStringLiteral("waitLabel"));
    m_waitLabel->setAlignment(Qt::AlignCenter);
    m_waitLabel->setWordWrap(true);
    layout->addWidget(m_waitLabel);

    layout->addItem(new QSpacerItem(20, 7, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                       Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_buttonBox);

    m_errorLabel->hide();
    m_waitLabel->hide();
    m_waitTimer = new QTimer(this);
    m_waitTimer->setSingleShot(true);
    connect(m_waitTimer, &QTimer::timeout, this, &QAdminLoginDialog::updateWait);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QAdminLoginDialog::okClicked);
    connect(m_password, &QLineEdit::textChanged, this, &QAdminLoginDialog::passwordChanged);
    // Opened while earlier wrong passwords still make attempts wait.
    updateWait();
}

void QAdminLoginDialog::setWaitPoll(int ms)
{
    m_waitPollMs = std::max(1, ms);
    if (m_waitTimer->isActive())
        updateWait();
}

qint64 QAdminLoginDialog::waitLeft() const
{
    auto *manager = dynamic_cast<QAdminManager *>(m_application ? m_application->admin() : nullptr);
    return manager ? manager->retryDelay() : 0;
}

void QAdminLoginDialog::updateWait()
{
    QPushButton *ok = m_buttonBox->button(QDialogButtonBox::Ok);
    const qint64 left = waitLeft();
    if (left <= 0) {
        m_waitTimer->stop();
        m_waitLabel->hide();
        ok->setEnabled(true);
        return;
    }
    // Whole seconds, rounded up: "0 s" never shows while OK is still off.
    const qint64 seconds = (left + 999) / 1000;
    m_waitLabel->setText(tr("Too many wrong passwords: the next attempt can be made in %1 s.")
                             .arg(seconds));
    m_waitLabel->show();
    ok->setEnabled(false);
    // Read again when the shown second changes, or sooner for the poll.
    const qint64 toNextSecond = left - (seconds - 1) * 1000;
    m_waitTimer->start(int(std::clamp<qint64>(toNextSecond, 1, m_waitPollMs)));
}

bool QAdminLoginDialog::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    // Posted when a line is shown, hidden or changes its text or font; the
    // layout has taken the new sizes by now.
    if (event->type() == QEvent::LayoutRequest)
        makeRoom();
    return handled;
}

void QAdminLoginDialog::makeRoom()
{
    // A window's layout sets the window's minimum size from its items'
    // minimum sizes, where a wrapped label counts one line: the height that
    // depends on the width is the dialog's to keep.
    QLayout *box = layout();
    if (!box)
        return;
    box->activate();
    const int needed = std::max(box->totalMinimumSize().height(), heightForWidth(width()));
    if (needed != minimumHeight())
        setMinimumHeight(needed);
    if (height() < needed)
        resize(width(), needed);
}

bool QAdminLoginDialog::run(KivInterface *application, QWidget *parent)
{
    QAdminLoginDialog dialog(application, parent);
    return dialog.exec() == QDialog::Accepted;
}

void QAdminLoginDialog::passwordChanged()
{
    m_errorLabel->hide();
}

void QAdminLoginDialog::okClicked()
{
    // While attempts wait the manager refuses without looking at the
    // password: that is no wrong password.
    const bool waiting = waitLeft() > 0;
    AdminManagerInterface *admin = m_application ? m_application->admin() : nullptr;
    if (admin && admin->logIn(m_password->text())) {
        accept();
        return;
    }
    if (!waiting)
        m_errorLabel->show();
    // After repeated wrong passwords the manager makes further attempts
    // wait: OK stays off, and the dialog says for how long.
    updateWait();
}
