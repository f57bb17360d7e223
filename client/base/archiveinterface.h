#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QColor>

// An event marker on the archive time map: a stretch of time drawn in a colour
// on the bars, with a tool tip. `key` groups markers for removal; an empty
// `object` puts the marker on every bar, otherwise on the bar of that camera
// object id only.
struct ArchiveEvent
{
    int key = 0;
    qint64 begin = 0; // ms since 1970 UTC
    qint64 end = 0;
    QColor color;
    QString text;
    QString object;
};

// One archive player: drives the aggregate media stream of one core archive
// reader (play at x1, x2 or full speed, backwards, single steps, seek) and
// keeps the time range shown on the time map and its event markers.
//
// Player states (state()):
//   0 play x1, 1 play x2, 2 play max, 3 play back,
//   4 step forward, 5 step back, 6 stopped (initial), 7 end of stream.
//
// While the stream's recorder is away or does not answer (the stream reports
// it and keeps trying, isSourceAway, isSourceSilent) a playing player keeps its
// state and plays on from its position once the stream is back; a command
// given meanwhile (stop) wins. Playing forward, a stream with nothing to show
// for now (none of the player's cameras is on screen, for example while the
// archive browser is hidden) pauses playback the same way; only the end of
// the recorded data (or, backwards, a stream that cannot play that way) is the
// end of the stream. A seek at the end of the stream leaves it: the player
// stands stopped at the new position.
// Play with no position yet (nothing sought or played) first seeks to where
// the map range stands: its beginning, or the first recorded time when that is
// later (backwards: its end, or the last recorded time when that is earlier).
//
// Threading: the playback commands (seek .. stop) may be called from any
// thread; each runs on the archive thread and returns once it has run (false
// only when the archive thread is not running). The getters are safe from any
// thread. setMapRange, addEvents, removeEvents and events belong to the GUI
// thread. Signals of the player object (ArchiveInterface::playerObject):
// stateChanged() and syncingChanged() arrive on the GUI thread, collapsed so
// that the receiver reads the current value; mapRangeChanged(qint64, qint64),
// eventListChanged() and seeking(qint64) on the caller's thread.
// Lifetime: owned by the archive owner (ArchiveInterface).
class ArchivePlayerInterface
{
public:
    // Longest time range the map accepts (90 days, exclusive).
    static constexpr qint64 MaxMapRangeMs = 7776000000LL;

    enum State {
        PlayX1 = 0,
        PlayX2 = 1,
        PlayMax = 2,
        PlayBack = 3,
        StepForward = 4,
        StepBack = 5,
        Stopped = 6,
        EndOfStream = 7,
    };

    virtual int index() = 0;
    virtual QString name() = 0;
    virtual bool isSyncing() = 0;
    virtual int state() = 0;
    virtual qint64 position() = 0;
    // Earliest and latest recorded time of the stream.
    virtual qint64 minTime() = 0;
    virtual qint64 maxTime() = 0;
    virtual bool seek(qint64 time) = 0;
    virtual bool stepForw() = 0;
    virtual bool stepBack() = 0;
    virtual bool playX1() = 0;
    virtual bool playX2() = 0;
    virtual bool playMax() = 0;
    virtual bool playBack() = 0;
    virtual bool stop() = 0;
    // Accepted only when from < to and the span is under MaxMapRangeMs.
    virtual void setMapRange(qint64 from, qint64 to) = 0;
    virtual qint64 mapBegin() = 0;
    virtual qint64 mapEnd() = 0;
    virtual void addEvents(const QList<ArchiveEvent> &events) = 0;
    virtual void removeEvents(int key) = 0;
    // Markers whose object equals `object` exactly.
    virtual QList<ArchiveEvent> events(const QString &object) = 0;
    // The stream's recorder is away; syncingChanged() tells when this changes.
    virtual bool isSourceAway() = 0;
    // Away because the recorder stopped answering (the stream keeps trying);
    // syncingChanged() tells when this changes.
    virtual bool isSourceSilent() = 0;

protected:
    ~ArchivePlayerInterface() = default;
};

// The archive owner: the archive thread and one player per core archive
// reader. Reached through KivInterface::archive. GUI thread; the players it
// hands out follow ArchivePlayerInterface's rules. Null out of range.
class ArchiveInterface
{
public:
    virtual int playerCount() = 0;
    virtual ArchivePlayerInterface *player(int i) = 0;
    // The player's QObject, for signal connections.
    virtual QObject *playerObject(int i) = 0;

protected:
    ~ArchiveInterface() = default;
};

#define ArchiveInterface_iid "com.tesmo.Kiv.ArchiveInterface/1.0"
Q_DECLARE_INTERFACE(ArchiveInterface, ArchiveInterface_iid)
#define ArchivePlayerInterface_iid "com.tesmo.Kiv.ArchivePlayerInterface/1.0"
Q_DECLARE_INTERFACE(ArchivePlayerInterface, ArchivePlayerInterface_iid)
