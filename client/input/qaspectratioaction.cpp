/*
 * Shows and flips one setting that lives in the video display factory. A trigger only writes the
 * setting; text and icon change when the factory's aspectRatioChanged signal reaches the slot of
 * the same name, so changes made elsewhere show up here too.
 */
#include "client/input/qaspectratioaction.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/videodisplayfactoryinterface.h"

QAspectRatioAction::QAspectRatioAction(KivInterface *application, const QString &,
                                       const QContextData &, QObject *parent)
    : QAction(parent), m_application(application)
{
    VideoDisplayFactoryInterface *video = m_application ? m_application->video() : nullptr;
    if (QObject *object = dynamic_cast<QObject *>(video))
        connect(object, SIGNAL(aspectRatioChanged(bool)), this, SLOT(aspectRatioChanged(bool)));
    // Sets the first text and icon by calling the slot directly. Without a video factory the ratio
    // counts as kept, so the text offers to ignore it.
    aspectRatioChanged(video ? video->keepAspectRatio() : true);
    connect(this, &QAction::triggered, this, &QAspectRatioAction::changeAspectRatio);
}

void QAspectRatioAction::aspectRatioChanged(bool keepAspectRatio)
{
    // The text names what triggering will do.
    if (IconManagerInterface *icons = m_application ? m_application->icons() : nullptr)
        setIcon(icons->icon(QStringLiteral("aspect_ratio"), keepAspectRatio ? 2 : 1));
    setText(keepAspectRatio ? tr("Ignore image aspect ratio") : tr("Keep image aspect ratio"));
}

void QAspectRatioAction::changeAspectRatio()
{
    // The setting is read again at each trigger, so the flip starts from its present value and not
    // from what the text shows.
    if (VideoDisplayFactoryInterface *video = m_application ? m_application->video() : nullptr)
        video->setKeepAspectRatio(!video->keepAspectRatio());
}
