/*
 * Lists the current camera's presets and recalls or saves the chosen one, as fixed by the
 * constructor's save flag. Each fill records the preset number behind every entry, and invoke()
 * goes through that record because entry positions and preset numbers can differ.
 */
#include "client/input/quickaccess/qquickaccessitempresets.h"

#include "client/app/kivcore.h"
#include "client/base/cmdlineinterface.h"
#include "client/base/currentiteminterface.h"
#include "client/base/kivinterface.h"
#include "client/base/ptzmanagerinterface.h"
#include "core/app/ifapp.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qifptr.h"
#include "core/objects/ifvideochannel.h"

#include <QtXml/QDomDocument>

QQuickAccessItemPresets::QQuickAccessItemPresets(KivInterface *application, bool save)
    : m_application(application), m_count(DefaultPresetCount), m_save(save)
{
    // Read once, at construction. A value that is not a number becomes 0, which leaves the
    // numbered fallback list empty.
    if (CmdLineInterface *options = application ? application->cmdLine() : nullptr)
        m_count = options->value(QStringLiteral("presets"), DefaultPresetCount).toInt();
}

void QQuickAccessItemPresets::fillItems(QDomNode node)
{
    // The numbers belong to the list shown now: without a camera there is
    // none, and no number of an earlier camera's list may be recalled.
    m_numbers.clear();
    CurrentItemInterface *current = m_application ? m_application->current() : nullptr;
    if (!current)
        return;
    const auto channel = findObject<IfVideoChannel>(m_application, current->videoChannel());
    if (!channel)
        return;
    const QMap<int, QString> names = channel->presetNames();

    const QString objectPrefix
        = m_save ? QStringLiteral("PtzPreset.save.") : QStringLiteral("PtzPreset.recall.");
    const QString iconPrefix
        = m_save ? QStringLiteral("preset_save.") : QStringLiteral("PtzPreset.recall.");
    QDomDocument document = node.ownerDocument();
    // The preset number, not the entry position, goes into the ids: number 3 gives the object
    // "PtzPreset.save.3" when saving and "PtzPreset.recall.3" otherwise.
    auto append = [&](int number, const QString &text) {
        QDomElement element = document.createElement(QStringLiteral("item"));
        element.setAttribute(QStringLiteral("object"), objectPrefix + QString::number(number));
        element.setAttribute(QStringLiteral("text"), text);
        element.setAttribute(QStringLiteral("icon"), iconPrefix + QString::number(number));
        node.appendChild(element);
    };

    // The map runs in ascending number order. Names for presets 3 and 7 give entries 0 and 1 and
    // the record [3, 7], so invoke(1) acts on preset 7.
    if (!names.isEmpty()) {
        for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
            m_numbers.append(it.key());
            append(it.key(), it.value());
        }
        return;
    }
    // Without names, entry and preset number coincide: a count of 10 gives "Preset 0" to "Preset
    // 9".
    for (int i = 0; i < m_count; ++i) {
        m_numbers.append(i);
        append(i, QObject::tr("Preset ") + QString::number(i));
    }
}

bool QQuickAccessItemPresets::invoke(int n)
{
    PTZManagerInterface *ptz = m_application ? m_application->ptz() : nullptr;
    // The bound is the last fill's record, so nothing can be chosen before the first fill.
    if (n < 0 || n >= m_numbers.size() || !ptz)
        return false;
    if (m_save)
        ptz->savePreset(m_numbers.at(n));
    else
        ptz->recallPreset(m_numbers.at(n));
    return true;
}
