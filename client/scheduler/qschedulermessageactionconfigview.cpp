/*
 * Edits a message text and the action shown with it. The constructor builds the form and lists the
 * client's actions, load() puts the stored text and selection into it, and configureAction() sends
 * both back when Ok is pressed. The list has to be there before load(), which selects an entry but
 * adds none.
 */
#include "client/scheduler/qschedulermessageactionconfigview.h"

#include "client/base/actionmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/scheduler/qscheduleractioncommands.h"
#include "client/views/qxmlcombobox.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <QtXml/QDomDocument>

QSchedulerMessageActionConfigView::QSchedulerMessageActionConfigView(
    KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
    GlobalSettingsInterface *globalSettings, const QContextData &contextData, QWidget *parent)
    : QSchedulerItemConfigView(application, id, localSettings, globalSettings, contextData, parent)
{
    setObjectName(QStringLiteral("QSchedulerMessageActionConfigView"));
    setWindowTitle(tr("Show message"));
    resize(400, 214);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    auto *messageLabel = new QLabel(tr("Message:"), this);
    messageLabel->setObjectName(QStringLiteral("label_2"));
    // A multi-line edit, so Enter inserts a line break into the message and does not press Ok.
    m_messageEdit = new QPlainTextEdit(this);
    m_messageEdit->setObjectName(QStringLiteral("messageEdit"));
    form->addRow(messageLabel, m_messageEdit);
    auto *actionLabel = new QLabel(tr("Show action:"), this);
    actionLabel->setObjectName(QStringLiteral("label"));
    // makeObjectBox() copes with a null application, in which case the box has no icons and, as
    // the block below is skipped, no entries.
    m_comboBox = makeObjectBox();
    form->addRow(actionLabel, m_comboBox);
    layout->addLayout(form);
    layout->addLayout(makeButtonRow());
    connect(okButton(), &QPushButton::pressed, this,
            &QSchedulerMessageActionConfigView::configureAction);

    // The action manager appends its entries to an existing element, so the root is created here
    // and passed to the box once it is filled.
    if (ActionManagerInterface *actions = application ? application->actions() : nullptr) {
        QDomDocument document;
        QDomElement root = document.createElement(QStringLiteral("item"));
        document.appendChild(root);
        actions->appendItems(root, QString(), 0);
        m_comboBox->setContent(root);
    }
}

void QSchedulerMessageActionConfigView::load()
{
    loadItem<IfGetMessageAction>([this](const IfGetMessageAction::Response &response) {
        // Set as plain text, so markup in a message appears literally: "<b>Door</b>" is shown with
        // its tags and goes back unchanged through toPlainText().
        m_messageEdit->setPlainText(response.message);
        m_comboBox->setSelectedObject(response.action);
    });
}

void QSchedulerMessageActionConfigView::configureAction()
{
    // Runs inside storeItem(), before the dialog is accepted, so the widgets still hold what the
    // user entered. Without a scheduler object or command it is not called at all, yet the dialog
    // closes just the same.
    storeItem<IfSetMessageAction>([this](IfSetMessageAction::Request &request) {
        request.message = m_messageEdit->toPlainText();
        request.action = m_comboBox->selectedObject();
    });
}
