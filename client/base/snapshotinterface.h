#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// The snapshot folder, offered by an optional GUI plug-in registered as the
// named object "Snapshots". GUI thread only.
class SnapshotInterface
{
public:
    virtual ~SnapshotInterface() = default;

    virtual QString snapshotPath() = 0;
    virtual void setSnapshotPath(const QString &path) = 0;
};

#define SnapshotInterface_iid "com.tesmo.Kiv.SnapshotInterface/1.0"
Q_DECLARE_INTERFACE(SnapshotInterface, SnapshotInterface_iid)
