#pragma once

#include <QtCore/QObject>

#include <functional>

// Tells what the client drew once for one look (a label's picture or rich
// text with icons, a face painted into a texture) that the look changed, so
// that it is drawn again at once. Icons of the icon manager follow the look
// by themselves when painted; this is for pictures kept as pixels. The
// style-sheet manager reports each change once the new sheet is applied.
//
// Threading: GUI thread only. Lifetime: one per process, a child of the
// application object (made when first asked for).
class QLookNotifier : public QObject
{
    Q_OBJECT

public:
    static QLookNotifier *instance();

    // Runs `draw` now and again after each change of the look for as long as
    // `context` lives. `key` names what is drawn: a later call for the same
    // context and key replaces the earlier drawing.
    static void follow(QObject *context, const QString &key, std::function<void()> draw);

    // Reports a change of the look (QIconTheme::isDarkLook).
    void notifyLookChanged();

signals:
    void lookChanged();

private:
    using QObject::QObject;
};
