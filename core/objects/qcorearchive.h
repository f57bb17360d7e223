#pragma once

#include "core/objects/ifarchive.h"
#include "core/objects/qcorearchivereader.h"

#include <memory>
#include <vector>

class IfApp;

// The core's fixed list of archive readers, each made with the same IfApp.
// Not counted; owned by the core application, which names the readers.
class QCoreArchive final : public QUnknownInterface<IfArchive>
{
public:
    // A negative count makes an archive without readers.
    QCoreArchive(IfApp *app, int count);
    ~QCoreArchive() override;

    QCoreArchive(const QCoreArchive &) = delete;
    QCoreArchive &operator=(const QCoreArchive &) = delete;

    int count() override { return m_count; }
    // The concrete reader, so that its owner can name it.
    QCoreArchiveReader *reader(int index) override;

private:
    const int m_count;
    std::vector<std::unique_ptr<QCoreArchiveReader>> m_readers;
};
