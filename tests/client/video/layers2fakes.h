/*
 * Lets a test run a video layer without a window, GPU or server. The test fills in public fields
 * such as tiles, cameras, presets and known actions, passes events in through mouse, wheel, drag
 * and dragLeave, then reads back the logs and counters. TileDisplay links the parts: it hands a
 * layer the renderer, the layout settings and the camera behind a tile, and it turns grid cells
 * into pixels. Drawing ends up as text in the renderer's DrawLog, which its textures share by
 * pointer, so the renderer has to outlive their draw calls. Renderer and settings pointers in the
 * display are borrowed and stay null until the test sets them.
 */
#pragma once

// Stand-ins around the overlay layers: a display with scripted tiles, a
// renderer and textures that record what is drawn, cameras, the core object
// registry and IO manager, and the client managers the layers consult.

#include "client/base/actionmanagerinterface.h"
#include "client/base/adminmanagerinterface.h"
#include "client/base/cmdlineinterface.h"
#include "client/base/currentiteminterface.h"
#include "client/base/gridlayoutsettingsinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/ptzmanagerinterface.h"
#include "client/base/videodisplayinterface.h"
#include "client/base/videolayerinterface.h"
#include "client/base/videorendererinterface.h"
#include "core/app/ifframe.h"
#include "core/app/ifiomanager.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qifptr.h"
#include "core/app/qnotify.h"
#include "core/messaging/ifmsg.h"
#include "core/messaging/qcmdbase.h"
#include "core/objects/ifvideochannel.h"
#include "core/objects/ifvideostream.h"
#include "tests/client/app/clientcorehelpers.h"
#include "tests/core/fakeobjectmanager.h"
#include "tests/support/kivtest.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QRecursiveMutex>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QMimeData>
#include <QtGui/QAction>
#include <QtGui/QDropEvent>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>

#include <functional>
#include <memory>

namespace layers2test {

// Every drawing call, as text: "fill x,y,w,h r,g,b,a", "rect ...", "line
// x1,y1-x2,y2 r,g,b,a", "draw <texture> x,y,w,h alpha", "image <texture> w x h".
class DrawLog
{
public:
    // Entries stay in call order, so a test can check what was painted over what by comparing
    // positions.
    QStringList entries;
    void clear() { entries.clear(); }
    // The verb comes first in an entry, so "fill" picks out the fills. For one texture include the
    // trailing space: "draw 1 " matches texture 1, while "draw 1" also matches texture 10.
    QStringList starting(const QString &prefix) const
    {
        QStringList result;
        for (const QString &e : entries) {
            if (e.startsWith(prefix))
                result.append(e);
        }
        return result;
    }
};

// Channels are integers from 0 to 255 with alpha last, so opaque red reads "255,0,0,255".
inline QString colorText(const QColor &c)
{
    return QStringLiteral("%1,%2,%3,%4").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Writes position and size, not the right and bottom edges. Whole numbers print without a decimal
// point, so a QRect passed here, which converts to QRectF, reads the same as the equal QRectF:
// both give "1,2,30,40".
inline QString rectText(const QRectF &r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Holds a number for the log and the last uploaded picture. The draw overloads all end in the
// QRectF one, so a draw leaves one entry of the same form whichever overload the layer picked.
class Texture : public VideoRendererTextureRGBInterface
{
public:
    Texture(DrawLog *log, int number, QSize size) : m_log(log), m_number(number), m_size(size) {}

    // With only a point given, the logged size is the one the texture was created with, not the
    // size of the uploaded picture.
    void draw(const QPointF &topLeft, qreal alpha) override
    {
        draw(QRectF(topLeft, QSizeF(m_size)), alpha);
    }
    void draw(const QPoint &topLeft, qreal alpha) override
    {
        draw(QRectF(topLeft, QSizeF(m_size)), alpha);
    }
    // Texture 2 drawn half transparent at the origin as 20 by 10 logs "draw 2 0,0,20,10 0.5". It
    // succeeds even before an upload, so a test that cares about content must look at uploads or
    // image.
    bool draw(const QRectF &rect, qreal alpha) override
    {
        m_log->entries.append(
            QStringLiteral("draw %1 %2 %3").arg(m_number).arg(rectText(rect)).arg(alpha));
        return true;
    }
    bool draw(const QRect &rect, qreal alpha) override { return draw(QRectF(rect), alpha); }
    bool draw(const QPoint &topLeft, const QSize &size, qreal alpha) override
    {
        return draw(QRectF(topLeft, QSizeF(size)), alpha);
    }
    QSize size() override { return m_size; }
    // Empty until the first upload. It can differ from size(), which stays at the created size.
    QSize pictureSize() override { return image.size(); }
    // The fixed ARGB32 format lets tests compare pixels without caring which format the layer
    // painted in.
    bool setImage(const QImage &picture) override
    {
        image = picture.convertToFormat(QImage::Format_ARGB32);
        ++uploads;
        return true;
    }
    // The QImage built on rgba only wraps the caller's buffer. Converting to another format makes
    // a deep copy, so the caller may free or reuse the buffer after the call. bytesPerLine allows
    // for padded rows.
    bool setData(const uchar *rgba, int bytesPerLine, const QSize &size) override
    {
        image = QImage(rgba, size.width(), size.height(), bytesPerLine, QImage::Format_RGBA8888)
                    .convertToFormat(QImage::Format_ARGB32);
        ++uploads;
        return true;
    }

    QImage image;
    // Counts setImage and setData calls together, which shows whether a layer reuses its texture
    // or uploads again for an unchanged picture.
    int uploads = 0;

private:
    // Borrowed from the Renderer that made this texture.
    DrawLog *m_log;
    int m_number;
    QSize m_size;
};

// Makes textures numbered in creation order and logs every drawing call.
class Renderer : public VideoRendererGlInterface
{
public:
    // Textures keep the address of this member, so the renderer must stay in place while they are
    // in use.
    DrawLog log;
    // Sizes in creation order. The length after an append is the new texture's number, so
    // created[0] belongs to texture 1.
    QList<QSize> created;
    // The latest texture made of a size (not owned: its layer deletes it).
    QHash<QString, Texture *> latest;

    // A 64 by 32 texture is found under "64x32".
    static QString key(QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

    void init() override {}
    // The size is appended before the texture is built, which makes numbering start at 1. A second
    // texture of the same size replaces the first in latest. Deleting a texture does not remove
    // its entry, so use a pointer from latest only while the layer still holds that texture.
    VideoRendererTextureRGBInterface *createTextureRGB(int width, int height) override
    {
        created.append(QSize(width, height));
        auto *texture = new Texture(&log, int(created.size()), QSize(width, height));
        latest.insert(key(QSize(width, height)), texture);
        return texture;
    }
    // There are no YUV textures here; a layer that asks for one gets null.
    VideoRendererTextureYUVInterface *createTextureYUV(int, int) override { return nullptr; }
    bool hasShaders() override { return true; }
    void clear(const QColor &) override {}
    void drawLine(const QPointF &a, const QPointF &b, const QColor &color) override
    {
        log.entries.append(QStringLiteral("line %1,%2-%3,%4 %5")
                               .arg(a.x())
                               .arg(a.y())
                               .arg(b.x())
                               .arg(b.y())
                               .arg(colorText(color)));
    }
    // Forwards to the QPointF overload so that integer and floating calls log the same text.
    void drawLine(const QPoint &a, const QPoint &b, const QColor &color) override
    {
        drawLine(QPointF(a), QPointF(b), color);
    }
    void fillRect(const QRectF &r, const QColor &color) override
    {
        log.entries.append(QStringLiteral("fill %1 %2").arg(rectText(r), colorText(color)));
    }
    void fillRect(const QRect &r, const QColor &color) override { fillRect(QRectF(r), color); }
    void drawRect(const QRectF &r, const QColor &color) override
    {
        log.entries.append(QStringLiteral("rect %1 %2").arg(rectText(r), colorText(color)));
    }
    void drawRect(const QRect &r, const QColor &color) override { drawRect(QRectF(r), color); }
    QSize size() override { return viewSize; }
    void resize(const QSize &s) override { viewSize = s; }
    void beginFrame() override {}
    void setClipRegion(const QRegion &) override {}
    bool keepsScene() override { return true; }
    bool present() override { return true; }
    void doneCurrent() override {}
    QOpenGLContext *context() override { return nullptr; }

    // Invalid (-1 by -1) until the test or a resize() call sets it.
    QSize viewSize;
};

// One stream of a camera: subscribers by id, a picture notifier and a last picture.
class Stream : public QUnknownInterface<IfVideoStream>
{
public:
    // Requested picture size by subscriber id; a test reads it to see who is subscribed and at
    // what size.
    QMap<int, QSize> subscribers;
    // Serves as both the decoded and the coded frame notifier, so signalling it reaches listeners
    // of either kind.
    QNotify frames;
    // Null until the test sets a picture.
    QIfPtr<IfFrame> last;
    QNotify flagChanges;

    // An id that is already subscribed is refused and keeps its old size; changing the size takes
    // updateSubscription.
    bool subscribeDecoded(int id, int width, int height) override
    {
        if (subscribers.contains(id))
            return false;
        subscribers.insert(id, QSize(width, height));
        return true;
    }
    bool subscribeCoded(int, int, int) override { return false; }
    // Changes a known id only. An unknown one is refused instead of being added, so a missing
    // subscribe call shows up as false.
    bool updateSubscription(int id, int width, int height) override
    {
        if (!subscribers.contains(id))
            return false;
        subscribers.insert(id, QSize(width, height));
        return true;
    }
    // remove() returns how many entries went, so a second unsubscribe with the same id gives
    // false.
    bool unsubscribeDecoded(int id) override { return subscribers.remove(id) > 0; }
    bool unsubscribeCoded(int) override { return false; }
    bool hasDecodedSubscribers() override { return !subscribers.isEmpty(); }
    bool hasCodedSubscribers() override { return false; }
    bool hasSubscribers() override { return !subscribers.isEmpty(); }
    // Either pointer may be null when the caller wants just one dimension.
    void requestedSize(int *w, int *h) override
    {
        if (w)
            *w = 0;
        if (h)
            *h = 0;
    }
    void statistics(int *, int *, int *, int *, qint64 *) override {}
    IfNotify *codedFrameNotify() override { return &frames; }
    IfNotify *frameNotify() override { return &frames; }
    // The null check comes first, so without a picture this returns false and leaves *out as it
    // was.
    bool lastFrame(IfFrame **out) override { return !last.isNull() && last.copyTo(out); }
    bool flag() override { return false; }
    IfNotify *flagNotify() override { return &flagChanges; }
};

// A camera with a PTZ kind, presets, streams, and every item sent to it.
class Camera : public QUnknownObject<IfVideoChannel>
{
public:
    // Handed out as it is by stateValid().
    int kind = 0;
    // What streamCount() reports. It is separate from the four lanes: with the default 3,
    // stream(3) still returns a lane, so a test that lowers this value does not remove streams.
    int streams = 3;
    bool connected = true;
    QMap<int, QString> presets;
    // Members of the camera, returned by address from stream(), so those pointers last no longer
    // than the camera.
    Stream lanes[4];
    // Holds a reference to each sent item, so a test can still inspect one after the layer has let
    // it go.
    QList<QIfPtr<IfMsgBase>> sent;
    // Optional hook, run inside sendCommand; a test can use it to fill in a response at once.
    std::function<void(IfMsgBase *)> onSend;

    bool isConnected() override { return connected; }
    IfNotify *connectionNotify() override { return &m_notify; }
    // Null items are ignored. The item is recorded before the hook runs, so onSend already finds
    // it as the last entry of sent.
    void sendCommand(IfMsgBase *item) override
    {
        if (!item)
            return;
        sent.append(QIfPtr<IfMsgBase>(item));
        if (onSend)
            onSend(item);
    }
    IfNotify *messageNotify() override { return &m_notify; }
    // An unknown preset number gives an empty name.
    QString presetName(int n) override { return presets.value(n); }
    QMap<int, QString> presetNames() override { return presets; }
    QString name() override { return QStringLiteral("C1"); }
    int streamCount() override { return streams; }
    // The index is unsigned, so a caller's -1 turns into a huge value and yields null, as 4 and
    // above do.
    IfVideoStream *stream(unsigned index) override { return index < 4 ? &lanes[index] : nullptr; }
    int stateValid() override { return kind; }
    int cameraType() override { return 0; }
    IfNotify *cameraTypeNotify() override { return &m_notify; }
    int stateBitA() override { return 0; }
    bool stateBitB() override { return false; }
    IfNotify *stateBitBNotify() override { return &m_notify; }

private:
    // One notifier stands behind connection, messages, camera type and stateBitB. Signalling it
    // wakes the subscribers of all four, so a test cannot raise one of these changes alone.
    QNotify m_notify;
};

using Objects = kivtest::FakeObjectManager;

// Empty records for the test items.
struct NoRecord
{
};

// A command of any GUID whose request and response are the given records.
template <class Request, class Response>
class Command : public QCmdBase<IfCmd>
{
public:
    explicit Command(const GUID &type) : m_type(type) {}
    // Reports the GUID given at construction, which lets one template stand in for many command
    // types.
    const GUID &interfaceId() const override { return m_type; }
    // Left to the base class, which is built on IfCmd; m_type plays no part in the lookup.
    bool queryInterface(const GUID &iid, void **out) override
    {
        return QCmdBase<IfCmd>::queryInterface(iid, out);
    }
    // Nothing is serialized: sizes are 0 and the binary and XML readers and writers do nothing or
    // report failure. Data passes through the in-memory records instead.
    int requestBinarySize() const override { return 0; }
    void writeRequestXml(QMsgXmlWriter &) const override {}
    bool writeRequestBinary(QMsgBinaryWriter &) const override { return false; }
    bool readRequestXml(QMsgXmlReader &) override { return false; }
    bool readRequestBinary(QMsgBinaryReader &) override { return false; }
    int responseBinarySize() const override { return 0; }
    void writeResponseXml(QMsgXmlWriter &) const override {}
    bool writeResponseBinary(QMsgBinaryWriter &) const override { return false; }
    bool readResponseXml(QMsgXmlReader &) override { return false; }
    bool readResponseBinary(QMsgBinaryReader &) override { return false; }
    // Untyped pointer to the member record. The receiver casts it, so Request must be the very
    // type that the code handling this GUID expects; the same holds for Response below.
    void *request() override { return &requestRecord; }
    void *response() override { return &responseRecord; }

    // The braces value-initialize the records, so plain fields without initializers of their own
    // start at zero.
    Request requestRecord{};
    Response responseRecord{};

private:
    GUID m_type;
};

// A one-way message of any GUID.
class Message : public QUnknownObject<IfMsg>
{
public:
    explicit Message(const GUID &type) : m_type(type) {}
    // Code that tells messages apart by GUID sees the one given to the constructor.
    const GUID &interfaceId() const override { return m_type; }
    const char *typeName() const override { return "TestMsg"; }
    bool setContext(IfUnknownObject *) override { return false; }
    IfUnknownObject *context() const override { return nullptr; }
    bool setPeerAddress(const QString &) override { return false; }
    QString peerAddress() const override { return {}; }
    bool isCommand() const override { return false; }
    bool isPending() const override { return true; }
    void cancel() override {}
    void fail(int) override {}
    void complete(bool) override {}
    void setHandler(IfMsgHandler *) override {}
    bool process(int, int, IfMsgBase *, IfMsgBase **) override { return false; }
    int binarySize() const override { return 0; }
    void writeXml(QMsgXmlWriter &) const override {}
    bool writeBinary(QMsgBinaryWriter &) const override { return false; }
    bool readXml(QMsgXmlReader &) override { return false; }
    bool readBinary(QMsgBinaryReader &) override { return false; }
    // Points to a record with no fields, so this class suits only messages whose receiver reads no
    // payload.
    void *data() override { return &m_data; }

private:
    GUID m_type;
    NoRecord m_data;
};

// Creates items through factories registered per GUID; counts what it made.
class Io : public QUnknownInterface<IfIoManager>
{
public:
    // A test registers one factory for each GUID that the layer should be able to create; leaving
    // one out plays a failed creation.
    QHash<GUID, std::function<IfMsgBase *()>> makers;
    int createdCount = 0;

    QList<QByteArray> typeNames() override { return {}; }
    void registerAllocator(const GUID &, const char *, IfIoAllocator *) override {}
    bool createByName(const char *, IfMsgBase **) override { return false; }
    // An unregistered GUID yields an empty function, so the call returns false with *out untouched
    // and the count unchanged. A maker must not return null, because the reference for the caller
    // is taken on its result right away.
    bool create(const GUID &iid, IfMsgBase **out) override
    {
        const auto maker = makers.value(iid);
        if (!maker)
            return false;
        *out = maker();
        (*out)->addRef();
        ++createdCount;
        return true;
    }
};

// Every request as text: "move 10,-20", "zoom 5", "viewPos 1,2", ...
class Ptz : public PTZManagerInterface
{
public:
    // Requests in call order. Speed changes and preset tours leave no entry here.
    QStringList calls;
    bool ptzCamera = true;
    int moveSpeed = 400;

    bool isPTZ() override { return ptzCamera; }
    // Stored without a log entry; check it through moveSpeed or speed().
    void setSpeed(int s) override { moveSpeed = s; }
    int speed() override { return moveSpeed; }
    void moveTilt(int s) override { calls.append(QStringLiteral("moveTilt %1").arg(s)); }
    void movePan(int s) override { calls.append(QStringLiteral("movePan %1").arg(s)); }
    // Pan comes before tilt, and the sign is kept.
    void move(int p, int t) override { calls.append(QStringLiteral("move %1,%2").arg(p).arg(t)); }
    void setDomePos(int x, int y) override
    {
        calls.append(QStringLiteral("domePos %1,%2").arg(x).arg(y));
    }
    void setViewPos(int x, int y) override
    {
        calls.append(QStringLiteral("viewPos %1,%2").arg(x).arg(y));
    }
    void setDomeZoom(int z) override { calls.append(QStringLiteral("domeZoom %1").arg(z)); }
    void moveIris(int s) override { calls.append(QStringLiteral("iris %1").arg(s)); }
    void changeFocus(int s) override { calls.append(QStringLiteral("focus %1").arg(s)); }
    void zoom(int s) override { calls.append(QStringLiteral("zoom %1").arg(s)); }
    void recallPreset(int p) override { calls.append(QStringLiteral("recall %1").arg(p)); }
    void savePreset(int p) override { calls.append(QStringLiteral("save %1").arg(p)); }
    void gotoHomePos() override { calls.append(QStringLiteral("home")); }
    void startPresetTour(int) override {}
    void stopPresetTour(int, bool) override {}
};

// Login is a single flag: either way of logging in sets it and logOut clears it. The enable
// setters are ignored, so isAdminModeEnabled() stays true and isEnabled() stays false.
class Admin : public AdminManagerInterface
{
public:
    bool loggedIn = false;

    void setAdminModeEnabled(bool) override {}
    bool isAdminModeEnabled() override { return true; }
    void setEnabled(bool) override {}
    bool isEnabled() override { return false; }
    void setPassword(const QString &) override {}
    // The assignment is also the return value, so the login succeeds whatever text is passed.
    bool logIn(const QString &) override { return loggedIn = true; }
    void logOut() override { loggedIn = false; }
    bool isLoggedIn() override { return loggedIn; }
    bool logInWithDialog(QWidget *) override { return loggedIn = true; }
};

// Remembers the video channel alone; device and audio channel setters are ignored and their
// getters return empty strings.
class Current : public CurrentItemInterface
{
public:
    QString channelId;
    // Goes up even when the same id is set again, so a test can tell a repeated selection from
    // none.
    int channelSets = 0;

    void setDevice(const QString &) override {}
    QString device() override { return {}; }
    void setVideoChannel(const QString &id) override
    {
        ++channelSets;
        channelId = id;
    }
    QString videoChannel() override { return channelId; }
    void setAudioChannel(const QString &) override {}
    QString audioChannel() override { return {}; }
};

using Options = clientcore::FixedOptions;

// Knows the action names in `known`; makes a plain action (text = the name)
// for each of them and keeps the names asked for.
class Actions : public ActionManagerInterface
{
public:
    // Empty by default, so createAction() returns null until the test adds names.
    QSet<QString> known;
    // Successful requests in order, with repeats; a refused name is not added.
    QStringList made;
    // Applied to actions made from now on, not to those already created.
    bool checkable = false;

    bool appendCategories(QDomNode) override { return true; }
    bool addCategory(const QString &, const QString &, const QString &) override { return true; }
    bool removeCategory(const QString &) override { return true; }
    bool appendItems(QDomNode, const QString &, uint) override { return true; }
    bool appendAllItems(QDomNode) override { return true; }
    bool registerFactory(const QString &, const QString &, const QString &, const QString &,
                         ActionFactoryInterface *) override
    {
        return false;
    }
    bool unregisterFactory(const QString &) override { return false; }
    bool contains(const QString &name) const override { return known.contains(name); }
    // An unknown name gives null, which callers have to handle. The name serves as text and as
    // objectName, so a test can find the action either way. Ownership follows Qt: a non-null
    // parent deletes the action.
    QAction *createAction(QObject *parent, const QString &name, const QContextData &) override
    {
        if (!known.contains(name))
            return nullptr;
        made.append(name);
        auto *action = new QAction(name, parent);
        action->setObjectName(name);
        action->setCheckable(checkable);
        return action;
    }
    QString text(const QString &name) const override { return name; }
    QString icon(const QString &) const override { return {}; }
    bool invokeAction(const QString &) override { return false; }
};

// Has no icons: lookups return a null QIcon and changes are dropped.
class Icons : public IconManagerInterface
{
public:
    QStringList iconNames() override { return {}; }
    void addIcon(const QString &, const QImage &) override {}
    void setObjectIcon(const QString &, const QString &) override {}
    void resetObjectIcon(const QString &) override {}
    QIcon icon(const QString &, int) override { return {}; }
};

// A layout as plain state; every change is logged as text.
class Settings : public QObject, public GridLayoutSettingsInterfaceEx
{
public:
    QString layoutId = QStringLiteral("layout.test");
    // Holds just the areas that were set; zoom() supplies the full picture for the rest.
    QHash<int, QRect> zooms;
    QHash<QString, QVariant> params;
    // Repeated calls with equal values are logged again, since nothing here filters them out.
    QStringList calls;
    // checkRect answers this for any rectangle.
    std::function<bool(int, const QRect &)> accepts = [](int, const QRect &) { return true; };

    bool enabled() override { return true; }
    int scope() override { return 2; }
    QString id() override { return layoutId; }
    int areaCount() override { return 0; }
    void gridData(QSize &, QList<QRect> &) override {}
    void gridData(GridDataInterface *) override {}
    // Logged but not stored; view() stays empty afterwards.
    void setView(int area, const QString &name) override
    {
        calls.append(QStringLiteral("setView %1 %2").arg(area).arg(name));
    }
    QString view(int) override { return {}; }
    // Kept exactly as given, without clamping, so a test sees the layer's own arithmetic. Area 0
    // with QRect(2000, 3000, 5000, 5000) logs "setZoom 0 2000,3000,5000,5000".
    void setZoom(int area, const QRect &zoom) override
    {
        zooms.insert(area, zoom);
        calls.append(QStringLiteral("setZoom %1 %2").arg(area).arg(rectText(zoom)));
    }
    // Zoom is in units of 1/10000 of the picture's width and height, so an area without an entry
    // shows everything.
    QRect zoom(int area) override { return zooms.value(area, QRect(0, 0, 10000, 10000)); }
    // Compares rectangles, not presence in zooms: an area explicitly set to the full 10000 by
    // 10000 counts as not zoomed.
    bool isZoom(int area) override { return zoom(area) != QRect(0, 0, 10000, 10000); }
    // The log line carries the name alone; read the value from params.
    void setParam(const QString &name, const QVariant &value) override
    {
        params.insert(name, value);
        calls.append(QStringLiteral("setParam %1").arg(name));
    }
    QVariant param(const QString &name) override { return params.value(name); }
    void setValue(int, const QString &, const QVariant &) override {}
    QVariant value(int, const QString &) override { return {}; }
    // The false result does not mean that the request was missed; look for it in calls. stream()
    // keeps returning 0.
    bool setStream(int area, int stream) override
    {
        calls.append(QStringLiteral("setStream %1 %2").arg(area).arg(stream));
        return false;
    }
    int stream(int) override { return 0; }
    void setContext(int, const QContextData &) override {}
    QContextData context(int) override { return {}; }
    bool isAreaEmpty(int) override { return false; }
    // Logs the request without exchanging zooms or params, so state read afterwards still belongs
    // to the old areas.
    bool swap(int a, int b) override
    {
        calls.append(QStringLiteral("swap %1 %2").arg(a).arg(b));
        return true;
    }
    GlobalSettingsInterface *areaGlobalSettings(int) override { return nullptr; }
    LocalSettingsInterface *areaLocalSettings(int) override { return nullptr; }
    void removeAreaGlobalSettings(int) override {}
    void removeAreaLocalSettings(int) override {}
    // Does not consult accepts; a layer that should check first has to call checkRect itself.
    bool setRect(int item, const QRect &rect) override
    {
        calls.append(QStringLiteral("setRect %1 %2").arg(item).arg(rectText(rect)));
        return true;
    }
    // accepts must hold a function, since calling an empty std::function throws.
    bool checkRect(int item, const QRect &rect) override { return accepts(item, rect); }
};

// One tile of the scripted display.
struct Tile
{
    QRect cells;      // area in grid cells; null for a covered cell
    QString view;     // tileView
    QIfPtr<Camera> camera;
    QRect picture;    // videoRect; the tile rect when null
};

// A display whose tiles are given by the test; tile rects follow the grid
// with a 1-pixel gap as the real display computes them.
class TileDisplay : public VideoDisplayInterfaceEx
{
public:
    // The position in this list is the tile number used throughout the interface.
    QList<Tile> tiles;
    QSize widgetSize{400, 300};
    QSize grid{1, 1};
    bool admin = false;
    int context = 0;
    // Layers receive its address from frameCounter(), so a test advances time by changing the
    // value in place.
    qint64 counter = 0;
    // Recursive, so a thread that already holds it can lock it again.
    QRecursiveMutex lock;
    VideoRendererGlInterface *render = nullptr;
    GridLayoutSettingsInterface *settings = nullptr;

    bool start() override { return true; }
    void resize(const QSize &s) override { widgetSize = s; }
    bool event(QEvent *) override { return false; }
    // Covered cells add a null rectangle instead of being skipped, which keeps list positions
    // equal to tile numbers.
    QList<QRect> tileRects() override
    {
        QList<QRect> rects;
        for (int i = 0; i < tileCount(); ++i)
            rects.append(tileRect(i));
        return rects;
    }
    QList<QAction *> actions(const QPoint &, int) override { return {}; }
    IfNotify *tilesNotify() override { return &m_notify; }
    IfNotify *geometryNotify() override { return &m_notify; }
    bool isGuiThread() override { return true; }
    bool isRenderThread() override { return true; }
    int layerCount() override { return 0; }
    VideoLayerInterface *layer(int) override { return nullptr; }
    VideoRendererGlInterface *renderer() override { return render; }
    GridLayoutSettingsInterface *gridLayoutSettings() override { return settings; }
    const qint64 *frameCounter() override { return &counter; }
    QRecursiveMutex *mutex() override { return &lock; }
    QSize size() override { return widgetSize; }
    int tileCount() override { return int(tiles.size()); }
    // Goes by the camera alone, so a covered tile with a camera is listed here though
    // visibleTiles() leaves it out.
    QList<int> videoTiles() override
    {
        QList<int> result;
        for (int i = 0; i < tileCount(); ++i) {
            if (tiles[i].camera)
                result.append(i);
        }
        return result;
    }
    QList<int> visibleTiles() override
    {
        QList<int> result;
        for (int i = 0; i < tileCount(); ++i) {
            if (!tiles[i].cells.isNull())
                result.append(i);
        }
        return result;
    }
    QRect tileRect(int t) override
    {
        return valid(t) ? cellToPixelRect(tiles[t].cells) : QRect();
    }
    // An invalid tile number gives a null rectangle. Set picture to play a video that does not
    // fill its tile.
    QRect videoRect(int t) override
    {
        if (!valid(t))
            return {};
        return tiles[t].picture.isNull() ? tileRect(t) : tiles[t].picture;
    }
    QString tileView(int t) override { return valid(t) ? tiles[t].view : QString(); }
    bool hasChannel(int t) override { return valid(t) && tiles[t].camera; }
    // On success the caller gets its own reference and must release it; on failure *out is left
    // alone.
    bool channel(int t, IfVideoChannel **out) override
    {
        if (!hasChannel(t))
            return false;
        *out = tiles[t].camera.get();
        (*out)->addRef();
        return true;
    }
    bool tileIsArchive(int) override { return false; }
    bool tileStreamFlag(int) override { return false; }
    // -1 marks a tile without a camera or a bad tile number, distinct from a camera with 0
    // streams.
    int tileStreamCount(int t) override { return hasChannel(t) ? tiles[t].camera->streams : -1; }
    QSize gridSize() override { return grid; }
    QRect areaRect(int t) override { return valid(t) ? tiles[t].cells : QRect(); }
    // At 400x300 with a 2x2 grid, cw is int(397 / 2) = 198 and ch is int(297 / 2) = 148. Cell
    // (0,0) covers x 1 to 198, pixel 199 is the gap, and cell (1,0) starts at 200. A tile two
    // cells wide gets 2 * 198 + 2 - 1 = 397 pixels, taking in the gap between them. Rounding down
    // can leave spare pixels at the right and bottom. The grid needs at least one column and one
    // row, as both are divisors.
    QRect cellToPixelRect(const QRect &cells) override
    {
        if (cells.isNull())
            return {};
        const int cw = int(double(widgetSize.width() - (grid.width() + 1)) / grid.width());
        const int ch = int(double(widgetSize.height() - (grid.height() + 1)) / grid.height());
        return QRect(cells.left() * cw + cells.left() + 1, cells.top() * ch + cells.top() + 1,
                     cells.width() * cw + cells.width() - 1,
                     cells.height() * ch + cells.height() - 1);
    }
    qreal tileFade(int) override { return 1.0; }
    // Tiles are tried in index order. A point in a gap belongs to no tile and gives -1, and the
    // null rectangle of a covered cell contains no point.
    int tileAt(const QPoint &pos) override
    {
        for (int i = 0; i < tileCount(); ++i) {
            if (tileRect(i).contains(pos))
                return i;
        }
        return -1;
    }
    bool isAdminMode() override { return admin; }
    int inputContext() override { return context; }

private:
    // Tile numbers come straight from the layer, -1 from tileAt() included, so lookups by tile
    // number check here before indexing.
    bool valid(int t) const { return t >= 0 && t < tiles.size(); }
    // Shared by tilesNotify() and geometryNotify(), so signalling it reaches both groups of
    // listeners.
    QNotify m_notify;
};

// Hands a mouse event to a layer; true when the layer took it.
inline bool mouse(VideoLayerInterface &layer, QEvent::Type type, QPoint pos,
                  Qt::MouseButton which = Qt::LeftButton)
{
    // Follows Qt for a release, where buttons() no longer holds the released button. Moves also
    // carry no held button, so they are hover moves; a layer that tests buttons() during a drag
    // will not see one.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
        ? Qt::MouseButtons(Qt::NoButton)
        : Qt::MouseButtons(which);
    // Qt reports NoButton as button() for a move, so which is ignored there. Local and global
    // positions are the same point.
    QMouseEvent e(type, QPointF(pos), QPointF(pos), type == QEvent::MouseMove ? Qt::NoButton : which,
                  held, Qt::NoModifier);
    return layer.event(&e);
}

// delta becomes the vertical angle delta, where 120 is one notch of an ordinary wheel and positive
// turns away from the user. The pixel delta stays null.
inline bool wheel(VideoLayerInterface &layer, QPoint pos, int delta)
{
    QWheelEvent e{QPointF(pos), QPointF(pos),   QPoint(),          QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false};
    return layer.event(&e);
}

// Plain-text drag data, with the tile parts when `area` is given.
inline QMimeData *dragData(const QString &text, int area = -1, const QString &layout = {})
{
    // The caller owns the result. Drag events do not take it over, so it must live until the last
    // event using it has been handled.
    auto *data = new QMimeData;
    data->setText(text);
    // Area 0 is a valid source tile, so the test is >= 0; the default -1 leaves plain text without
    // the tile formats.
    if (area >= 0) {
        // The number travels as decimal text, so area 12 is the two bytes "12".
        data->setData(QStringLiteral("application/x-area"), QByteArray::number(area));
        data->setData(QStringLiteral("application/x-layout"), layout.toLatin1());
    }
    return data;
}

// Hands a drag enter, move or drop to a layer; *accepted tells whether the
// layer accepted the proposed action and *action the drop action it left.
inline bool drag(VideoLayerInterface &layer, QEvent::Type type, QPoint pos, const QMimeData *data,
                 bool *accepted = nullptr, Qt::DropAction *action = nullptr)
{
    // Enter and move events derive from QDropEvent, so one pointer holds all three kinds and the
    // results are read the same way below. A type other than enter or move is built as a drop.
    std::unique_ptr<QDropEvent> e;
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    if (type == QEvent::DragEnter)
        e = std::make_unique<QDragEnterEvent>(pos, offered, data, Qt::LeftButton, Qt::NoModifier);
    else if (type == QEvent::DragMove)
        e = std::make_unique<QDragMoveEvent>(pos, offered, data, Qt::LeftButton, Qt::NoModifier);
    else
        e = std::make_unique<QDropEvent>(QPointF(pos), offered, data, Qt::LeftButton,
                                         Qt::NoModifier);
    // Cleared first, so a true *accepted can only come from the layer's handling.
    e->setAccepted(false);
    // The return value and the accepted flag are separate: a layer can take the event and still
    // refuse the drop.
    const bool taken = layer.event(e.get());
    if (accepted)
        *accepted = e->isAccepted();
    if (action)
        *action = e->dropAction();
    return taken;
}

// A leave event has no position or data, so the layer has to rely on what it kept from the earlier
// enter and move.
inline bool dragLeave(VideoLayerInterface &layer)
{
    QDragLeaveEvent e;
    return layer.event(&e);
}

} // namespace layers2test
