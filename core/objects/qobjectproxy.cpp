/*
 * The constructor ignores both arguments; all behaviour comes from the base template.
 */
#include "core/objects/qobjectproxy.h"

QObjectProxy::QObjectProxy(IfApp *, const QString &) {}
