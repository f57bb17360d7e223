#include "client/config/qadminlogindialog.h"

#include "client/app/qiconmanager.h"
#include "client/app/qadminmanager.h"
#include "client/base/adminmanagerinterface.h"
#include "client/base/kivinterface.h"

#include <QtCore/QTimer>

#include <QtGui/QIcon>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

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
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QAdminLoginDialog::okClicked);
    connect(m_password, &QLineEdit::textChanged, this, &QAdminLoginDialog::passwordChanged);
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
    AdminManagerInterface *admin = m_application ? m_application->admin() : nullptr;
    if (admin && admin->logIn(m_password->text())) {
        accept();
        return;
    }
    m_errorLabel->show();
    // After repeated wrong passwords the manager makes further attempts
    // wait: OK stays off until they may run again.
    auto *manager = dynamic_cast<QAdminManager *>(admin);
    const qint64 wait = manager ? manager->retryDelay() : 0;
    if (wait > 0) {
        QPushButton *ok = m_buttonBox->button(QDialogButtonBox::Ok);
        ok->setEnabled(false);
        QTimer::singleShot(int(wait), ok, [ok] { ok->setEnabled(true); });
    }
}
