#pragma once

#include "core/app/ifnotify.h"
#include "core/objects/ifmediastream.h"

#include <QtCore/QString>

class IfArchiveReader;

// The core's fixed list of archive readers ("Remote archives", "Local
// archives"), reached through IfApp::archive. Not counted: it lives as long as
// the core application. Thread-safe.
class IfArchive : public IfUnknownInterface
{
public:
    static constexpr GUID IID = "{D7AE31F5-A112-4860-9936-C8438656F96A}"_guid;
    using Base = IfUnknownInterface;

    virtual int count() = 0;
    // Null for an index outside 0 .. count - 1. No reference is handed out.
    virtual IfArchiveReader *reader(int index) = 0;
};

// Where recorded streams of one archive meet the player that shows them: a
// display name, the time range shown for it and two aggregate media streams.
// Sources add their streams as members of the second aggregate; the player
// observes and plays `secondStream`. Not counted; every pointer it hands out
// stays valid as long as the reader. Thread-safe.
class IfArchiveReader : public IfUnknownInterface
{
public:
    static constexpr GUID IID = "{4E4AA50D-C825-466C-BDAE-B757CEC61296}"_guid;
    using Base = IfUnknownInterface;

    virtual QString name() = 0;
    // Fires rangeNotify (null object, value 0) when either value changes.
    virtual void setTimeRange(qint64 begin, qint64 end) = 0;
    virtual qint64 begin() = 0;
    virtual qint64 end() = 0;
    virtual IfNotify *rangeNotify() = 0;
    virtual IfMediaStream *secondStream() = 0;
    virtual IfMediaStream *firstStream() = 0;
    // Members are not owned: a source removes its stream before destroying it.
    // Adding fails when the member is already there or refuses the aggregate
    // as its observer; removing fails when it is not there.
    virtual bool addSecondMember(IfMediaStream *member) = 0;
    virtual bool removeSecondMember(IfMediaStream *member) = 0;
    virtual bool addFirstMember(IfMediaStream *member) = 0;
    virtual bool removeFirstMember(IfMediaStream *member) = 0;
    // The same as addSecondMember and removeSecondMember.
    virtual bool addStream(IfMediaStream *member) = 0;
    virtual bool removeStream(IfMediaStream *member) = 0;
};
