#pragma once

// Seed inputs of a fuzz target, made from the same builders the tests use.
// Each target defines kivFuzzSeeds; the replay program writes them into the
// target's corpus folder (--write-seeds).

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

struct KivFuzzSeed
{
    QString name;
    QByteArray bytes;
};

QList<KivFuzzSeed> kivFuzzSeeds();
