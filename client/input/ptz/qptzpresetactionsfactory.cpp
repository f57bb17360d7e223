/*
 * Lists a recall and a save item for each preset number and creates the matching actions. The
 * listed object name and the cut made in createAction must agree, since QPtzPresetAction reads
 * both mode and number from what is left.
 */
#include "client/input/ptz/qptzpresetactionsfactory.h"

#include "client/base/cmdlineinterface.h"
#include "client/base/kivinterface.h"

#include <QtXml/QDomDocument>

QPtzPresetActionsFactory::QPtzPresetActionsFactory(KivInterface *application, uint flags)
    : QActionFactory(application, flags), m_names {QStringLiteral("recall"), QStringLiteral("save")},
      m_texts {QObject::tr("Recall preset "), QObject::tr("Save preset ")}
{
    // Without options the default count stays. A value that does not convert to a number becomes
    // 0, and with 0 or less appendItems lists nothing.
    if (CmdLineInterface *options = application ? application->cmdLine() : nullptr)
        m_count = options->value(QStringLiteral("presets"), DefaultPresetCount).toInt();
}

QAction *QPtzPresetActionsFactory::createAction(QObject *parent, const QString &name,
                                                const QContextData &params)
{
    // Keeps two sections, as the number alone would lose the mode: "PtzPreset.save.3" becomes
    // "save.3".
    return QActionFactory::createAction(parent, name.section(QLatin1Char('.'), -2), params);
}

void QPtzPresetActionsFactory::appendItems(QDomNode node)
{
    QDomDocument document = node.ownerDocument();
    const qsizetype count = qMin(m_names.size(), m_texts.size());
    for (qsizetype i = 0; i < count; ++i) {
        // All recall items come before the save items: a count of 10 gives recall.0 to recall.9,
        // then save.0 to save.9.
        for (int n = 0; n < m_count; ++n) {
            const QString item = m_names.at(i) + QLatin1Char('.') + QString::number(n);
            QDomElement element = document.createElement(QStringLiteral("item"));
            element.setAttribute(QStringLiteral("object"), QStringLiteral("PtzPreset.") + item);
            element.setAttribute(QStringLiteral("text"), m_texts.at(i) + QString::number(n));
            element.setAttribute(QStringLiteral("icon"), QStringLiteral("preset_") + item);
            node.appendChild(element);
        }
    }
}
