/*
 * Creates all readers up front and lends them out by index; the pointers stay valid until the
 * archive is destroyed.
 */
#include "core/objects/qcorearchive.h"

#include <algorithm>

QCoreArchive::QCoreArchive(IfApp *app, int count) : m_count(std::max(count, 0))
{
    m_readers.reserve(size_t(m_count));
    for (int i = 0; i < m_count; ++i)
        m_readers.push_back(std::make_unique<QCoreArchiveReader>(app));
}

QCoreArchive::~QCoreArchive() = default;

QCoreArchiveReader *QCoreArchive::reader(int index)
{
    // With three readers, index 3 already gives null.
    if (index < 0 || index >= m_count)
        return nullptr;
    return m_readers[size_t(index)].get();
}
