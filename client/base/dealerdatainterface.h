#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

// The dealer branding: the names, texts and images under which the client
// presents itself. A branding pack beside the module replaces the built-in
// record and images; server mode selects the server variants.
//
// Threading: GUI thread only. Lifetime: owned by the application object.
class DealerDataInterface
{
public:
    virtual ~DealerDataInterface() = default;

    // The camera place-holder of the current mode, for a dark or light
    // background.
    virtual QPixmap cameraBitmap(bool dark) = 0;
    // The light camera place-holder as taken by the start-up step, and a
    // third of it in each direction.
    virtual QImage cameraImage() = 0;
    virtual QImage cameraImageSmall() = 0;
    virtual QPixmap dealerBitmap() = 0;
    virtual QPixmap logo() = 0;
    virtual QPixmap splashScreen() = 0;
    // The branding image `file` from the pack, else from the built-in set;
    // a null pixmap when neither has it.
    virtual QPixmap pixmap(const QString &file) = 0;
    virtual QString name() = 0;
    virtual QString longName() = 0;
    virtual QString shortName() = 0;
    // The record's text for the tag (mode section first); the tag itself
    // when the record lacks it.
    virtual QString string(const QString &tag) = 0;
    // Replaces every "{tag}" place-holder by string(tag).
    virtual QString replaceTaggedStrings(const QString &text) = 0;
};

#define DealerDataInterface_iid "com.tesmo.Kiv.DealerDataInterface/1.0"
Q_DECLARE_INTERFACE(DealerDataInterface, DealerDataInterface_iid)
