#pragma once

#include "client/base/dealerdatainterface.h"

#include <QtCore/QHash>
#include <QtXml/QDomDocument>

// The client's dealer branding (see DealerDataInterface).
//
// At construction the branding pack "system.dll" of the module directory (a
// compiled resource bundle) is mounted under ":/dealer/" when it exists, and
// the record is read from ":/dealer/dealer.xml", else from the built-in
// ":/icons/dealer/dealer.xml". GUI thread only.
class QDealerData : public QObject, public DealerDataInterface
{
    Q_OBJECT
    Q_INTERFACES(DealerDataInterface)

public:
    // `moduleDir` is where the branding pack is looked for; empty means the
    // application directory.
    explicit QDealerData(QObject *parent = nullptr, const QString &moduleDir = QString());
    ~QDealerData() override;

    // Start-up step: selects the server or client variants and takes the
    // camera images of that mode.
    void setServerMode(bool server);

    QPixmap cameraBitmap(bool dark) override;
    QImage cameraImage() override;
    QImage cameraImageSmall() override;
    QPixmap dealerBitmap() override;
    QPixmap logo() override;
    QPixmap splashScreen() override;
    QPixmap pixmap(const QString &file) override;
    Q_INVOKABLE QString name() override;
    Q_INVOKABLE QString longName() override;
    Q_INVOKABLE QString shortName() override;
    Q_INVOKABLE QString string(const QString &tagName) override;
    Q_INVOKABLE QString replaceTaggedStrings(const QString &oldText) override;

private:
    QString modeSuffix() const;

    bool m_serverMode = false;
    QDomDocument m_record;
    bool m_packRegistered = false;
    QImage m_cameraImage;
    QImage m_cameraImageSmall;
    QHash<QString, QPixmap> m_pixmaps;
    QString m_packFile;
};
