// Fuzz target: the device-description loader (the XML text a recorder
// connection hands to QDeviceInfo::loadXml), UTF-8. A description that
// loads is walked by every reader the client uses (keys, masks, menus), and
// its saved form must load again and save the same text.

#include "fuzz/fuzzseeds.h"

#include "core/objects/qdeviceinfo.h"
#include "tests/core/objects/sampledevicedescription.h"

#include <QtXml/QDomDocument>

#include <cstdint>
#include <cstdlib>

namespace {

void walk(QDeviceInfo *info)
{
    info->itemKeys();
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("item"));
    document.appendChild(root);
    info->fillMenu(QString(), root, true, 0, -1, true, QString());
    info->fillMenu(QString(), root, false, 1, 0, false, QStringLiteral("ptz"));
    for (const QString &type : info->typeIds()) {
        info->objectKeys(type, -1);
        info->objectKeys(type, 1);
        info->mask(type, 2, 0);
        info->fillObjects(type, root, 0, QString());
        for (int index = 0; index < 3; ++index) {
            info->objectName(type, index);
            info->objectProperties(type, index);
            info->objectConfigView(type, index);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QIfPtr<QDeviceInfo> info(new QDeviceInfo(nullptr, QStringLiteral("fuzz")));
    if (!info->loadXml(text))
        return 0;
    walk(info);
    const QString saved = info->saveXml();
    const QIfPtr<QDeviceInfo> again(new QDeviceInfo(nullptr, QStringLiteral("fuzz")));
    if (!again->loadXml(saved))
        std::abort(); // a saved description must load
    if (again->saveXml() != saved)
        std::abort(); // ... and save the same text
    return 0;
}

// The description the device tests load, and one built through the setters.
QList<KivFuzzSeed> kivFuzzSeeds()
{
    QList<KivFuzzSeed> seeds {{QStringLiteral("description"), QByteArray(kSampleDeviceDescription)}};

    const QIfPtr<QDeviceInfo> info(new QDeviceInfo(nullptr, QStringLiteral("tarn")));
    info->setTitle(QStringLiteral("Recorder 2"));
    for (int i = 0; i < 4; ++i) {
        info->setObjectName(QStringLiteral("video"), i, QStringLiteral("Camera %1").arg(i + 1));
        info->setMaskBit(QStringLiteral("video"), i, true, 0, -1);
        info->setMaskBit(QStringLiteral("video"), i, i % 2 == 0, 1, 0);
    }
    info->setObjectName(QStringLiteral("output"), 0, QStringLiteral("Gate"));
    info->setMaskBit(QStringLiteral("output"), 0, true, 0, -1);
    info->addObjectProperty(QStringLiteral("video"), 0, QStringLiteral("ptz"));
    info->addConfigItem(QStringLiteral("camSetup"), QStringLiteral("cam"), QStringLiteral("Setup"),
                        QStringLiteral("gear"));
    info->setAccessRight(QStringLiteral("admin"), QStringLiteral("yes"));
    seeds.append({QStringLiteral("saved"), info->saveXml().toUtf8()});
    return seeds;
}
