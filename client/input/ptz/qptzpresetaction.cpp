/*
 * Parses the mode and preset number out of the action name once, then uses them for the icon, the
 * text and the command sent to the PTZ manager. The icon is built at construction and redrawn per
 * look, while the text is rebuilt at each videoChannelChanged signal of the current item. The
 * manager is fetched anew for each trigger.
 */
#include "client/input/ptz/qptzpresetaction.h"

#include "client/app/kivcore.h"
#include "client/app/qiconmanager.h"
#include "client/base/currentiteminterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/ptzmanagerinterface.h"
#include "core/app/ifapp.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qifptr.h"
#include "core/objects/ifvideochannel.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>

namespace {

constexpr int IconSize = 32;
// The number's ink per look, the frame's: the buttons draw the picture
// small, where a lighter grey number fades into the panel.
const QColor LightNumberInk(0x31, 0x36, 0x3b);
const QColor DarkNumberInk(0xef, 0xf0, 0xf1);

// The preset frame with its number printed on it, drawn for the look in use
// whenever it is painted (the frame is the icon manager's, which follows
// the look).
QIcon numberedIcon(const QIcon &base, int number, bool recall)
{
    // The base icon, number and mode are captured by value because the drawing function runs
    // later, after this call has returned.
    return kivLookIcon([base, number, recall](bool dark) {
        QPixmap pixmap(IconSize, IconSize);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        base.paint(&painter, pixmap.rect());
        painter.setPen(dark ? DarkNumberInk : LightNumberInk);
        QFont font(QStringLiteral("Arial"), recall ? 11 : 9);
        font.setWeight(QFont::Black);
        painter.setFont(font);
        const Qt::Alignment alignment = recall ? Qt::AlignCenter : (Qt::AlignBottom | Qt::AlignHCenter);
        painter.drawText(pixmap.rect(), int(alignment), QString::number(number));
        painter.end();
        return QIcon(pixmap);
    });
}

} // namespace

QPtzPresetAction::QPtzPresetAction(KivInterface *application, const QString &name,
                                   const QContextData &, QObject *parent)
    : QAction(parent), m_application(application), m_name(name)
{
    bool ok = false;
    // The last section holds the number: "save.7" gives 7. Text that is no decimal number gives
    // preset 0.
    const int number = name.section(QLatin1Char('.'), -1).toInt(&ok, 10);
    m_preset = ok ? number : 0;
    // A name without "recall" in it makes a save action.
    m_recall = name.contains(QLatin1String("recall"));

    IconManagerInterface *icons = m_application ? m_application->icons() : nullptr;
    // The whole name goes into the icon key, so "recall.3" asks for "preset_recall.3". With no
    // icon manager the base is a null icon, which paints nothing, and the number stands alone.
    const QIcon base = icons ? icons->icon(QStringLiteral("preset_") + name, 0) : QIcon();
    setIcon(numberedIcon(base, m_preset, m_recall));

    connect(this, &QAction::triggered, this, &QPtzPresetAction::performAction);
    // The interface is reached as a QObject by a cast, so the connection goes by signal and slot
    // name and is checked at run time, not when compiling. Renaming either side breaks it without
    // a build error.
    if (QObject *current
        = m_application ? dynamic_cast<QObject *>(m_application->current()) : nullptr)
        connect(current, SIGNAL(videoChannelChanged()), this, SLOT(setPresetToolTip()));
    // Sets the first text directly, as the signal reports later changes only.
    setPresetToolTip();
}

void QPtzPresetAction::performAction()
{
    PTZManagerInterface *ptz = m_application ? m_application->ptz() : nullptr;
    if (!ptz)
        return;
    if (m_recall)
        ptz->recallPreset(m_preset);
    else
        ptz->savePreset(m_preset);
}

void QPtzPresetAction::setPresetToolTip()
{
    QString presetName;
    CurrentItemInterface *current = m_application ? m_application->current() : nullptr;
    if (current) {
        // With no current item, no channel found or an empty preset name, presetName stays empty
        // and the numbered text below is used.
        if (const auto channel = findObject<IfVideoChannel>(m_application, current->videoChannel()))
            presetName = channel->presetName(m_preset);
    }
    if (!presetName.isEmpty())
        setText((m_recall ? tr("Recall ") : tr("Save ")) + presetName);
    else
        setText((m_recall ? tr("Recall preset %1") : tr("Save preset %1")).arg(m_preset));
}
