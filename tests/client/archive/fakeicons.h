#pragma once

#include "client/base/iconmanagerinterface.h"

#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

#include <map>
#include <utility>

namespace archivetest {

// One distinct icon per name and state, kept so tests can compare cache keys.
class FakeIcons : public IconManagerInterface
{
public:
    QStringList iconNames() override { return {}; }
    void addIcon(const QString &, const QImage &) override { }
    void setObjectIcon(const QString &, const QString &) override { }
    void resetObjectIcon(const QString &) override { }
    QIcon icon(const QString &name, int state) override
    {
        const auto key = std::make_pair(name, state);
        auto it = m_icons.find(key);
        if (it == m_icons.end()) {
            QPixmap pixmap(4, 4);
            pixmap.fill(QColor::fromHsv(int(m_icons.size() * 37 % 360), 255, 255));
            it = m_icons.emplace(key, QIcon(pixmap)).first;
        }
        return it->second;
    }
    qint64 key(const QString &name, int state) { return icon(name, state).cacheKey(); }
    // The name an icon handed out was asked by; empty for none.
    QString nameOf(qint64 cacheKey) const
    {
        for (const auto &[named, icon] : m_icons)
            if (icon.cacheKey() == cacheKey)
                return named.first;
        return {};
    }

private:
    std::map<std::pair<QString, int>, QIcon> m_icons;
};

} // namespace archivetest
