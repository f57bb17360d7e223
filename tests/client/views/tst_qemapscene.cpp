/*
 * Drives an emap scene without any view by sending it synthetic mouse, drag and menu events, then
 * checks its items, its stored settings and the picture it renders. The fixture puts a real
 * settings manager on a temporary directory and places fakes for actions, administrator and icons
 * behind a fake application object. Scenes with the same id share one settings group, so a test
 * proves that something was stored by building a second scene and reading it back. Many expected
 * numbers follow from an icon 32 units square, whose centre is the item's position plus (16, 16).
 */
#include "client/app/qsettingsmanager.h"
#include "client/views/qemapscene.h"
#include "client/views/qgraphicsemapitem.h"
#include "tests/client/app/fakekiv.h"
#include "tests/client/layouts/modaldriver.h"
#include "tests/client/views/viewsfakes.h"

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsSceneContextMenuEvent>
#include <QtWidgets/QGraphicsSceneDragDropEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString Camera = QStringLiteral("video..live..0..tarn.001..0");
const QString Input = QStringLiteral("input..live..0..tarn.001..2");

class EmapSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp also skips the test body, so no test runs without a directory
        // for its settings.
        ASSERT_TRUE(dir.isValid());
        // The path has to be set before connected(), because the profile's files go below it: the
        // drag test reads p1/emapManager.ini there.
        settings.setSettingsPath(dir.path());
        settings.connected(QStringLiteral("p1"));
        parentSettings.reset(settings.globalSettings(QStringLiteral("emapManager")));
        actions.known = {QStringLiteral("video"), QStringLiteral("input"), QStringLiteral("emap")};
        kiv.setActions(&actions);
        kiv.setAdmin(&admin);
        kiv.setIcons(&icons);
    }

    std::unique_ptr<QEmapScene> makeScene(const QString &id = QStringLiteral("emap.x"))
    {
        // Dots become underscores in the group name, so emap.x is stored under emap_x. A test that
        // writes settings by hand has to use that form.
        QString group = id;
        group.replace(QLatin1Char('.'), QLatin1Char('_'));
        return std::make_unique<QEmapScene>(&kiv, parentSettings->childSettings(group), id);
    }

    QString picture(int width, int height)
    {
        // The size is part of the name, as in bg300x200.png, so two pictures of one test do not
        // overwrite each other.
        const QString path = dir.filePath(QStringLiteral("bg%1x%2.png").arg(width).arg(height));
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(path);
        return path;
    }

    // Delivery is synchronous, so the result can be checked right after the call. Each event names
    // its own position as the press point, which suits clicks; a drag needs moves that keep the
    // first press point and builds them itself.
    void mouse(QGraphicsScene *scene, QEvent::Type type, QPointF at)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(at);
        event.setScreenPos(at.toPoint());
        event.setButton(Qt::LeftButton);
        // buttons() tells what is still held after the event, hence nothing on a release, while
        // button() names the one that changed.
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        event.setButtonDownScenePos(Qt::LeftButton, at);
        QApplication::sendEvent(scene, &event);
    }

    // Returns whether the scene accepted the enter event; a refused drag gets no drop, as with a
    // real one. True says nothing about the drop's effect, which the caller checks on the scene.
    bool drag(QGraphicsScene *scene, const QString &text, QPointF at)
    {
        QMimeData mime;
        mime.setText(text);
        QGraphicsSceneDragDropEvent enter(QEvent::GraphicsSceneDragEnter);
        enter.setMimeData(&mime);
        enter.setScenePos(at);
        enter.setProposedAction(Qt::CopyAction);
        enter.setPossibleActions(Qt::CopyAction);
        // Events start out accepted, so without this a scene that ignored the drag would look as
        // if it had taken it.
        enter.setAccepted(false);
        QApplication::sendEvent(scene, &enter);
        if (!enter.isAccepted())
            return false;
        QGraphicsSceneDragDropEvent drop(QEvent::GraphicsSceneDrop);
        drop.setMimeData(&mime);
        drop.setScenePos(at);
        drop.setProposedAction(Qt::CopyAction);
        drop.setPossibleActions(Qt::CopyAction);
        QApplication::sendEvent(scene, &drop);
        return true;
    }

    // Members are destroyed in reverse order: kiv goes before the fakes it points to, the settings
    // group before its manager, and the directory last.
    QTemporaryDir dir;
    QSettingsManager settings;
    std::unique_ptr<GlobalSettingsInterface> parentSettings;
    viewstest::Actions actions;
    viewstest::Admin admin;
    viewstest::Icons icons;
    FakeKiv kiv;
};

TEST_F(EmapSceneTest, StoresEveryChangeAndRestoresIt)
{
    {
        // The values given here are all changed below, so finding the later ones after the restart
        // shows that the changes were stored and not just the first state. The block destroys this
        // scene before the next one reads.
        auto scene = makeScene();
        QGraphicsEmapItem *camera = scene->addObject(Camera, QPointF(40, 50), 30, 60, 120);
        scene->addObject(Input, QPointF(10, 20), 0, 50, 200);
        EXPECT_EQ(scene->addObject(QString(), QPointF(), 0, 50, 200), nullptr);
        camera->setRotation(90);
        camera->setPos(70, 80);
        camera->setAngleOfView(40);
        camera->setRadius(150);
        // No such picture is ever created: the path has to survive although nothing can be loaded
        // from it.
        scene->setBackground(dir.filePath(QStringLiteral("missing.png")));
        scene->saveSettings();
    }
    auto scene = makeScene();
    EXPECT_EQ(scene->backgroundPath(), dir.filePath(QStringLiteral("missing.png")));
    EXPECT_EQ(scene->sceneRect(), QRectF(0, 0, 400, 300)); // no picture: size kept
    QGraphicsEmapItem *camera = nullptr;
    QGraphicsEmapItem *input = nullptr;
    // Sorted by identifier, so the test does not depend on the order in which items are restored.
    for (QGraphicsEmapItem *item : scene->emapItems())
        (item->objectId() == Camera ? camera : input) = item;
    ASSERT_TRUE(camera && input);
    EXPECT_EQ(camera->pos(), QPointF(70, 80));
    EXPECT_EQ(camera->rotation(), 90);
    EXPECT_EQ(camera->angleOfView(), 40);
    EXPECT_EQ(camera->radius(), 150);
    EXPECT_EQ(input->pos(), QPointF(10, 20));
    EXPECT_EQ(input->radius(), 0); // not a camera: no sector

    scene->removeObject(Camera);
    EXPECT_EQ(scene->objectIds(), QStringList{Input});
    // No saveSettings() call precedes this, so the removal has to reach the settings without one.
    scene.reset();
    EXPECT_EQ(makeScene()->objectIds(), QStringList{Input});
}

TEST_F(EmapSceneTest, MissingListEntriesTakeTheDefaults)
{
    {
        // The caller owns the child settings. The block releases them before the scene opens the
        // same group.
        std::unique_ptr<GlobalSettingsInterface> writer(parentSettings->childSettings("emap_y"));
        writer->validate();
        ASSERT_TRUE(writer->lockForWrite());
        writer->setValue(QStringLiteral("objects"), QStringList{Camera, Input});
        // One radius for two objects: entry 0 gives the camera 80, and the input has no entry at
        // all. Positions and angles are missing for both.
        writer->setValue(QStringLiteral("radiuses"), QVariantList{80.0});
        writer->unlock();
    }
    auto scene = makeScene(QStringLiteral("emap.y"));
    ASSERT_EQ(scene->emapItems().size(), 2);
    for (QGraphicsEmapItem *item : scene->emapItems()) {
        EXPECT_EQ(item->pos(), QPointF(0, 0));
        EXPECT_EQ(item->angleOfView(), 50);
        EXPECT_EQ(item->radius(), item->objectId() == Camera ? 80 : 0);
    }
}

TEST_F(EmapSceneTest, BackgroundWidensTheSceneAndKeepsItemsInside)
{
    auto scene = makeScene();
    QGraphicsEmapItem *item = scene->addObject(Input, QPointF(380, 10), 0, 50, 200);
    scene->setBackground(picture(300, 200));
    EXPECT_EQ(scene->sceneRect(), QRectF(0, 0, 400, 300));
    // The icon's right edge would lie at 380 + 32 = 412, so x falls back to 400 - 32 = 368. The
    // picture is smaller than 400 x 300 and does not shrink the scene.
    EXPECT_EQ(item->x(), 368); // pulled inside at once

    item->setX(390);
    EXPECT_EQ(item->x(), 368); // an item dragged past the edge stops there

    scene->setBackground(picture(1024, 768));
    EXPECT_EQ(scene->sceneRect(), QRectF(0, 0, 1024, 768));
    item->setPos(1010, 10);
    // The wider scene moves the limit to 1024 - 32 = 992; y is within bounds and stays.
    EXPECT_EQ(item->pos(), QPointF(992, 10));
    item->setY(-5);
    EXPECT_EQ(item->y(), 0);
}

TEST_F(EmapSceneTest, CameraSectorGeometry)
{
    // A radius of 35 is too small for a sector and becomes 0, while 36 below is kept.
    QGraphicsEmapItem camera(&kiv, Camera, QPointF(), 0, 50, 35);
    EXPECT_TRUE(camera.isCamera());
    EXPECT_EQ(camera.radius(), 0);
    EXPECT_EQ(camera.boundingRect(), QRectF(-34, 0, 100, 54));
    camera.setRadius(36);
    // With a sector the rectangle is that of its circle: 2 * 36 = 72 wide and centred on (30, 16),
    // level with the icon's centre.
    EXPECT_EQ(camera.boundingRect(), QRectF(-6, -20, 72, 72));
    // The sector lies evenly about angle 0, so it starts at 360 - 50 / 2 = 335. Half of 51 is cut
    // to 25 and gives 335 again; 90 gives 315.
    EXPECT_EQ(camera.startAngle(), 335);
    camera.setAngleOfView(51);
    EXPECT_EQ(camera.startAngle(), 335);
    camera.setAngleOfView(90);
    EXPECT_EQ(camera.startAngle(), 315);
    EXPECT_EQ(camera.transformOriginPoint(), QPointF(16, 16));

    QGraphicsEmapItem input(&kiv, Input, QPointF(), 0, 50, 200);
    EXPECT_FALSE(input.isCamera());
    EXPECT_EQ(input.boundingRect(), QRectF(-34, 0, 100, 54));
    ASSERT_NE(input.action(), nullptr);
    QPointer<QAction> action = input.action();
    { QGraphicsEmapItem gone(&kiv, Camera, QPointF(), 0, 50, 200); action = gone.action(); }
    EXPECT_TRUE(action.isNull()); // the item owns its action
}

TEST_F(EmapSceneTest, CameraSectorTurnsWithTheItemAboutItsIcon)
{
    auto scene = makeScene();
    QGraphicsEmapItem *camera = scene->addObject(Camera, QPointF(100, 100), 0, 50, 100);
    camera->setSelected(true);
    auto render = [&] {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Source and target have the same size, so a pixel's position in the image is its position
        // in the scene.
        scene->render(&painter, QRectF(0, 0, 400, 300), QRectF(0, 0, 400, 300));
        return image;
    };
    // Shaded means a tone darker than the white ground with equal red and blue; the red icon fails
    // the second condition.
    const auto shaded = [](QColor c) { return c.red() < 230 && c.red() == c.blue(); };

    QImage image = render();
    EXPECT_TRUE(shaded(image.pixelColor(200, 116))); // ahead of the camera
    EXPECT_FALSE(shaded(image.pixelColor(60, 116)));  // behind it
    EXPECT_EQ(image.pixelColor(116, 116), QColor(Qt::red)); // the action's icon

    camera->setRotation(180);
    image = render();
    EXPECT_FALSE(shaded(image.pixelColor(200, 116)));
    EXPECT_TRUE(shaded(image.pixelColor(60, 116)));
    EXPECT_EQ(image.pixelColor(116, 116), QColor(Qt::red)); // turned about the icon's centre
}

TEST_F(EmapSceneTest, OnlyAQuickClickOnTheIconTriggersTheAction)
{
    auto scene = makeScene();
    QGraphicsEmapItem *camera = scene->addObject(Camera, QPointF(100, 100), 0, 50, 200);
    ASSERT_NE(camera, nullptr);
    const QPointF icon(116, 116);

    mouse(scene.get(), QEvent::GraphicsSceneMousePress, icon);
    mouse(scene.get(), QEvent::GraphicsSceneMouseRelease, icon);
    EXPECT_EQ(actions.triggered.value(Camera), 1);

    mouse(scene.get(), QEvent::GraphicsSceneMousePress, icon);
    // Holding the button longer than ClickMs makes the release no click, so the count stays at 1.
    kivtest::pumpFor(QGraphicsEmapItem::ClickMs + 30);
    mouse(scene.get(), QEvent::GraphicsSceneMouseRelease, icon);
    EXPECT_EQ(actions.triggered.value(Camera), 1);

    // A press in the sector, outside the icon, is not the item's.
    mouse(scene.get(), QEvent::GraphicsSceneMousePress, QPointF(200, 116));
    mouse(scene.get(), QEvent::GraphicsSceneMouseRelease, QPointF(200, 116));
    EXPECT_EQ(actions.triggered.value(Camera), 1);
    // No grabber is left, so the press outside the icon was not taken by the item.
    EXPECT_EQ(scene->mouseGrabberItem(), nullptr);
}

TEST_F(EmapSceneTest, ADragIsWrittenOnceWhenItEnds)
{
    // Items can be moved only while the administrator is logged in.
    admin.setLoggedIn(true);
    auto scene = makeScene();
    scene->addObject(Input, QPointF(100, 100), 0, 50, 200);
    const QString file = dir.filePath(QStringLiteral("p1/emapManager.ini"));
    auto stored = [&] {
        QFile f(file);
        // An unreadable file gives an empty array. The check that the first reading is not empty
        // keeps the later comparisons from matching two failed reads.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = stored();
    ASSERT_FALSE(before.isEmpty());

    const QPointF start(116, 116); // on the icon
    mouse(scene.get(), QEvent::GraphicsSceneMousePress, start);
    for (int step = 1; step <= 5; ++step) {
        QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
        const QPointF at = start + QPointF(10 * step, 5 * step);
        move.setScenePos(at);
        move.setLastScenePos(at - QPointF(10, 5));
        move.setScreenPos(at.toPoint());
        move.setButtons(Qt::LeftButton);
        // Every move names the original press point, so the offset is the whole way so far: after
        // step 5 it is (50, 25), which takes the item from (100, 100) to (150, 125).
        move.setButtonDownScenePos(Qt::LeftButton, start);
        move.setButtonDownPos(Qt::LeftButton, start - QPointF(100, 100));
        QApplication::sendEvent(scene.get(), &move);
    }
    QGraphicsEmapItem *item = scene->emapItems().first();
    EXPECT_EQ(item->pos(), QPointF(150, 125));
    // Nothing written while the item follows the pointer.
    EXPECT_TRUE(stored() == before);

    mouse(scene.get(), QEvent::GraphicsSceneMouseRelease, start + QPointF(50, 25));
    EXPECT_FALSE(stored() == before);
    EXPECT_EQ(makeScene(QStringLiteral("emap.x"))->emapItems().first()->pos(), QPointF(150, 125));
}

TEST_F(EmapSceneTest, EditingNeedsTheAdministrator)
{
    auto scene = makeScene();
    QGraphicsEmapItem *item = scene->addObject(Input, QPointF(50, 50), 0, 50, 200);
    EXPECT_FALSE(item->flags() & QGraphicsItem::ItemIsMovable);
    EXPECT_TRUE(item->flags() & QGraphicsItem::ItemIsSelectable);
    EXPECT_FALSE(drag(scene.get(), Camera, QPointF(10, 10)));
    {
        layoutview::ModalDriver driver;
        QGraphicsSceneContextMenuEvent menu(QEvent::GraphicsSceneContextMenu);
        menu.setScenePos(QPointF(60, 60));
        QApplication::sendEvent(scene.get(), &menu);
        kivtest::pumpFor(30);
        // The pump leaves time for a menu that might open late; none may have been seen.
        EXPECT_TRUE(driver.seen.isEmpty());
    }

    admin.setLoggedIn(true);
    // The login reaches items that already exist, without rebuilding the scene.
    EXPECT_TRUE(item->flags() & QGraphicsItem::ItemIsMovable);
    EXPECT_FALSE(drag(scene.get(), QStringLiteral("emap.x"), QPointF(10, 10))); // itself
    EXPECT_FALSE(drag(scene.get(), QStringLiteral("unknown.1"), QPointF(10, 10)));
    EXPECT_TRUE(drag(scene.get(), Camera, QPointF(150, 120)));
    EXPECT_EQ(scene->objectIds().size(), 2);
    // The dropped item is first in the list although the input was added earlier, and its position
    // is the drop point itself, not shifted by half an icon.
    EXPECT_EQ(scene->emapItems().first()->pos(), QPointF(150, 120));

    layoutview::ModalDriver driver;
    // The answer has to be queued before the event is sent, because the menu is opened and
    // answered within sendEvent().
    driver.then(layoutview::ModalDriver::chooseMenuEntry(QStringLiteral("Remove action")));
    QGraphicsSceneContextMenuEvent menu(QEvent::GraphicsSceneContextMenu);
    menu.setScenePos(QPointF(60, 60));
    QApplication::sendEvent(scene.get(), &menu);
    EXPECT_EQ(driver.seen, QStringList{QStringLiteral("Remove action")});
    EXPECT_EQ(scene->objectIds(), QStringList{Camera});
}

} // namespace
