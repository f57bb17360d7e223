// Fuzz target: what the client reads from its own files. The input's first
// byte picks the reader, the rest is the file:
//   0 the standard layouts file ("layouts.xml") through the layout manager,
//     then every grid it made
//   1 a settings file (ini) with a stored grid and the connection address
//     list, read as the grid and the address book read them
//   2 a stored layout tree item (XML) walked by the object-tree functions

#include "fuzz/fuzzseeds.h"

#include "client/app/qconnectionaddress.h"
#include "client/app/qconnectionaddressbook.h"
#include "client/app/qsettingslocal.h"
#include "client/base/qxmlutils.h"
#include "client/layouts/qdvrgridlayoutmanager.h"
#include "client/layouts/qgriddata.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtXml/QDomDocument>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

enum Kind { LayoutFile, SettingsFile, TreeItem, KindCount };

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = tempDir().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    return path;
}

void layoutFile(const QByteArray &bytes)
{
    QDvrGridLayoutManager manager(nullptr);
    manager.setLayoutFile(writeFile(QStringLiteral("layouts.xml"), bytes));
    manager.loadLayoutFile();
    const QStringList ids = collectObjectIds(manager.standardLayouts());
    for (const QString &id : ids) {
        if (GridDataInterface *grid = manager.gridData(id)) {
            grid->gridSize();
            for (int i = 0; i < grid->rects().size() && i < 64; ++i)
                grid->checkRect(i, grid->rects().at(i));
        }
    }
}

void settingsValues(const QString &path)
{
    {
        QSettingsLocal settings(path, QStringLiteral("layout"));
        QGridData grid;
        grid.loadSettings(&settings);
    }
    QSettingsLocal settings(path, QStringLiteral("connections"));
    const QVariantList stored = settings.value(QStringLiteral("addressList")).toList();
    for (const QVariant &item : stored) {
        QConnectionAddress address;
        address.fromVariant(item);
        address.toVariant();
    }
}

void settingsFile(const QByteArray &bytes)
{
    const QString path = writeFile(QStringLiteral("kiv.ini"), bytes);
    // Qt 6.4's QDataStream reserves a stored list's count before reading its
    // items, so an "@Variant" value with a corrupt count asks for up to 128 GiB.
    // A plain build gets that as untouched virtual memory and reads an invalid
    // value; here the allocation fails and Qt throws. That is Qt's reading,
    // not the client's: the throw ends the input (see __asan_default_options).
    try {
        settingsValues(path);
    } catch (const std::bad_alloc &) {
    }
}

void treeItem(const QByteArray &bytes)
{
    QDomDocument document;
    if (!document.setContent(bytes))
        return;
    const QDomElement root = document.documentElement();
    const QStringList ids = collectObjectIds(root);
    collectLeafObjectIds(root);
    if (!ids.isEmpty())
        findObjectElement(root, ids.last(), true);
    prefixObjectIds(root, QStringLiteral("p"), QStringLiteral("layout"));
    renameObjectIds(root, QStringLiteral("p"), QStringLiteral("q"));
    removeElementsWithoutAttribute(root, QStringLiteral("object"));
}

} // namespace

// An allocation beyond 1 GiB fails with null (Qt then throws std::bad_alloc)
// instead of ending the run or mapping its shadow memory; see settingsFile.
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    if (!tempDir().isValid())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    switch (data[0] % KindCount) {
    case LayoutFile:
        layoutFile(bytes);
        break;
    case SettingsFile:
        settingsFile(bytes);
        break;
    default:
        treeItem(bytes);
        break;
    }
    return 0;
}

// The built-in layouts file, a settings file written by the grid and the
// address book's entry form, and a tree item.
QList<KivFuzzSeed> kivFuzzSeeds()
{
    QList<KivFuzzSeed> seeds;
    // The built-in file cut to its first groups and layouts (a small seed).
    QFile layouts(QDvrGridLayoutManager::DefaultLayoutFile);
    Q_INIT_RESOURCE(layouts);
    QDomDocument standard;
    if (layouts.open(QIODevice::ReadOnly) && standard.setContent(&layouts)) {
        QDomElement root = standard.documentElement();
        QDomElement group = root.firstChildElement(QStringLiteral("group"));
        for (int g = 0; !group.isNull(); ++g) {
            const QDomElement nextGroup = group.nextSiblingElement(QStringLiteral("group"));
            if (g >= 2) {
                root.removeChild(group);
            } else {
                QDomElement layout = group.firstChildElement(QStringLiteral("layout"));
                for (int l = 0; !layout.isNull(); ++l) {
                    const QDomElement next = layout.nextSiblingElement(QStringLiteral("layout"));
                    if (l >= 4)
                        group.removeChild(layout);
                    layout = next;
                }
            }
            group = nextGroup;
        }
        seeds.append({QStringLiteral("layouts"), QByteArray(1, char(LayoutFile)) + standard.toByteArray(1)});
    }

    const QString path = tempDir().filePath(QStringLiteral("seed.ini"));
    QFile::remove(path);
    {
        QSettingsLocal settings(path, QStringLiteral("layout"));
        QGridData grid;
        grid.setRect(0, QRect(0, 0, 1, 1));
        QDomDocument document;
        document.setContent(QByteArrayLiteral(
            R"(<layout w="3" h="2"><rect x="0" y="0" w="2" h="2"/><rect x="2" y="1" w="1" h="1"/></layout>)"));
        QGridData(document.documentElement()).saveSettings(&settings);
        QSettingsLocal connections(path, QStringLiteral("connections"));
        connections.setValue(QStringLiteral("version"), 1);
        connections.setValue(QStringLiteral("addressList"),
                             QVariantList {QConnectionAddressBook::sampleAddress().toVariant()});
    }
    QFile ini(path);
    if (ini.open(QIODevice::ReadOnly))
        seeds.append({QStringLiteral("settings"), QByteArray(1, char(SettingsFile)) + ini.readAll()});

    seeds.append({QStringLiteral("tree"),
                  QByteArray(1, char(TreeItem))
                      + QByteArrayLiteral(
                          R"(<item object="layoutGroup.tarn.001" group="1" text="Recorder">)"
                          R"(<item object="layout.l1.tarn.001" text="All" time="10"/>)"
                          R"(<item object="layoutGroup.sub" group="1"><item object="video.1.tarn.001"/></item>)"
                          R"(<item text="no object"/></item>)")});
    return seeds;
}
