/*
 * Builds a small dialog in code: a rich text label, a picture label and an OK button stacked in
 * one column. The text starts as a template with tags in braces, which the dealer data then fills
 * in along with the logo. Without an application or dealer data the dialog still opens, showing
 * the raw tags and no picture.
 */
#include "client/views/qaboutdialog.h"

#include "client/base/dealerdatainterface.h"
#include "client/base/kivinterface.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

QAboutDialog::QAboutDialog(KivInterface *application, QWidget *parent)
    : QDialog(parent), m_infoLabel(new QLabel(this)), m_pixmapLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("QAboutDialogClass"));
    resize(286, 325);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setWindowTitle(tr("About..."));

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    m_infoLabel->setObjectName(QStringLiteral("infoLabel"));
    m_infoLabel->setTextFormat(Qt::RichText);
    // Translations must keep the brace tags unchanged, because replacement runs on the translated
    // text.
    m_infoLabel->setText(tr(
        "<html><head/><body style=\"font-size:14pt;\">"
        "<p align=\"center\" style=\"font-size:12pt;\">{longName}</p>"
        "<p align=\"center\" style=\"font-size:12pt;\">{about}</p>"
        "<p align=\"center\" style=\"font-size:12pt;\">{url}</p>"
        "</body></html>"));
    layout->addWidget(m_infoLabel);

    m_pixmapLabel->setObjectName(QStringLiteral("pixmapLabel"));
    m_pixmapLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_pixmapLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_pixmapLabel);

    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okPushButton"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok);

    // The label's own text is read back as the template, so this has to follow setText above.
    if (DealerDataInterface *dealers = application ? application->dealers() : nullptr) {
        m_pixmapLabel->setPixmap(dealers->logo());
        m_infoLabel->setText(dealers->replaceTaggedStrings(m_infoLabel->text()));
    }
    // A dialog of fixed size: no resizing.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // The layout now holds the dialog at its size hint, which follows the replaced text and the
    // logo.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
