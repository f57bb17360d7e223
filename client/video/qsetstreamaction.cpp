/*
 * Makes a checkable action that writes its fixed stream number into the settings of one area
 * whenever its check mark flips.
 */
#include "client/video/qsetstreamaction.h"

#include "client/base/gridlayoutsettingsinterface.h"

QSetStreamAction::QSetStreamAction(GridLayoutSettingsInterfaceEx *settings, int area, int stream)
    : QAction(nullptr), m_settings(settings), m_area(area), m_stream(stream)
{
    setCheckable(true);
    setText(streamText(stream));
    // Set before the connection below, so the initial check mark does not call setStream().
    setChecked(m_settings && m_settings->stream(area) == stream);
    connect(this, &QAction::toggled, this, &QSetStreamAction::activateStream);
}

QString QSetStreamAction::streamText(int stream)
{
    switch (stream) {
    case 0:
        return tr("Stream 1 - highest quality");
    case 1:
        return tr("Stream 2 - medium quality");
    case 2:
        return tr("Stream 3 - low bandwidth");
    default:
        // Numbers count from zero, so stream 3 reads "Stream 4".
        return tr("Stream %1").arg(stream + 1);
    }
}

void QSetStreamAction::activateStream()
{
    if (m_settings)
        m_settings->setStream(m_area, m_stream);
}
