// Fuzz target: the device-description loader (the XML text a recorder
// connection hands to QDeviceInfo::loadXml), UTF-8. A description that
// loads is walked by every reader the client uses (keys, masks, menus), and
// its saved form must load again and save the same text. The text is also
// checked against the recorder plug-in's object cap, as its device client
// does before loading: a description within the cap must make no more
// objects and configuration items than the cap.

#include "fuzz/fuzzseeds.h"

#include "core/objects/qdeviceinfo.h"
#include "plugins/tarn/qtarndeviceclient.h"
#include "tests/core/objects/sampledevicedescription.h"

#include <QtCore/QBitArray>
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

// What a loaded description has made: every index set in one of its types'
// masks and every configuration item (as saved).
qsizetype madeObjects(QDeviceInfo *info)
{
    qsizetype objects = 0;
    for (const QString &type : info->typeIds()) {
        QBitArray bits = info->mask(type, 3, -1);
        const QBitArray second = info->mask(type, 2, 1);
        if (second.size() > bits.size())
            bits.resize(second.size());
        objects += (bits | second).count(true);
    }
    QDomDocument saved;
    if (!saved.setContent(info->saveXml()))
        std::abort();
    return objects
        + saved.documentElement().firstChildElement(QStringLiteral("config")).childNodes().size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool withinCap
        = QDeviceInfo::isAcceptableDescription(text, QTarnDeviceClient::MaxDescribedObjects);
    const QIfPtr<QDeviceInfo> info(new QDeviceInfo(nullptr, QStringLiteral("fuzz")));
    if (!info->loadXml(text))
        return 0;
    if (withinCap && madeObjects(info) > QTarnDeviceClient::MaxDescribedObjects)
        std::abort(); // the cap let through more than it allows
    walk(info);
    const QString saved = info->saveXml();
    const QIfPtr<QDeviceInfo> again(new QDeviceInfo(nullptr, QStringLiteral("fuzz")));
    if (!again->loadXml(saved))
        std::abort(); // a saved description must load
    if (again->saveXml() != saved)
        std::abort(); // ... and save the same text
    return 0;
}

// The description the device tests load, one built through the setters, a
// recorder's description at the plug-in's cap, one item beyond it, and more
// configuration items alone than the cap allows.
QList<KivFuzzSeed> kivFuzzSeeds()
{
    QList<KivFuzzSeed> seeds {
        {QStringLiteral("description"), QByteArray(kSampleDeviceDescription)}};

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

    const QString kinds[] = {QStringLiteral("video"), QStringLiteral("audio"),
                             QStringLiteral("input"), QStringLiteral("output")};
    const QIfPtr<QDeviceInfo> full(new QDeviceInfo(nullptr, QStringLiteral("tarn")));
    for (const QString &kind : kinds) {
        QBitArray bits(32, true);
        full->setTypeMask(kind, bits, 1, -1);
        bits.fill(false);
        bits.setBit(1);
        full->setTypeMask(kind, bits, 2, 1);
    }
    const qsizetype items = QTarnDeviceClient::MaxDescribedObjects - 4 * 32;
    for (qsizetype i = 0; i < items; ++i)
        full->addConfigItem(QStringLiteral("settings"),
                            QStringLiteral("%1.%2").arg(kinds[i % 4]).arg(i / 4), {}, {});
    seeds.append({QStringLiteral("at-cap"), full->saveXml().toUtf8()});
    full->addConfigItem(QStringLiteral("other"), QStringLiteral("video.0"), {}, {});
    seeds.append({QStringLiteral("over-cap"), full->saveXml().toUtf8()});
    const QIfPtr<QDeviceInfo> settings(new QDeviceInfo(nullptr, QStringLiteral("tarn")));
    for (qsizetype i = 0; i <= QTarnDeviceClient::MaxDescribedObjects; ++i)
        settings->addConfigItem(QStringLiteral("v%1").arg(i % 13),
                                QStringLiteral("video.%1").arg(i), {}, {});
    seeds.append({QStringLiteral("items-over-cap"), settings->saveXml().toUtf8()});
    return seeds;
}
