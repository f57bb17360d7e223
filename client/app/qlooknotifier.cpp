/*
 * Keeps drawings up to date through small follower objects. Each is a child of its context and
 * runs its draw function on the notifier's lookChanged signal. Deleting the context deletes its
 * followers, which ends the redrawing.
 */
#include "client/app/qlooknotifier.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

namespace {

// One drawing that follows the look: a child of its context, found again by
// its object name when the context draws anew.
class LookFollower : public QObject
{
public:
    LookFollower(QObject *context, const QString &key, std::function<void()> draw)
        : QObject(context), m_draw(std::move(draw))
    {
        setObjectName(QStringLiteral("kivLookFollower:") + key);
        connect(QLookNotifier::instance(), &QLookNotifier::lookChanged, this, [this] { m_draw(); });
    }

private:
    std::function<void()> m_draw;
};

} // namespace

QLookNotifier *QLookNotifier::instance()
{
    // Goes null when the application object deletes the notifier, so a later call makes a new one
    // and never returns a dangling pointer.
    static QPointer<QLookNotifier> notifier;
    if (!notifier)
        notifier = new QLookNotifier(QCoreApplication::instance());
    return notifier;
}

void QLookNotifier::follow(QObject *context, const QString &key, std::function<void()> draw)
{
    if (!context || !draw)
        return;
    draw();
    const QString name = QStringLiteral("kivLookFollower:") + key;
    // A copy, because deleting a child changes the context's own list during the loop.
    const QObjectList children = context->children();
    for (QObject *child : children) {
        if (child->objectName() == name)
            delete child;
    }
    new LookFollower(context, key, std::move(draw));
}

void QLookNotifier::notifyLookChanged()
{
    emit lookChanged();
}
