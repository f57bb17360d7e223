/*
 * Appends one "item" element to an XML node for each input context on offer, and adds nothing when
 * there is no input object or the node is null.
 */
#include "client/app/qinputdevicecontextchangeactionfactory.h"

#include "client/base/inputdevicecontextinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/qfactoryregistry.h"

void QInputDeviceContextChangeActionFactory::appendItems(QDomNode node)
{
    InputDeviceContextInterface *input = application() ? application()->input() : nullptr;
    if (!input || node.isNull())
        return;
    QDomDocument document = QFactoryRegistry<ActionFactoryInterface>::documentOf(node);
    // Default and text entry are not offered: the operator never picks them.
    for (InputContext context : {InputContext::Ptz, InputContext::View, InputContext::Zoom}) {
        const QString name = input->contextName(context);
        QDomElement item = document.createElement(QStringLiteral("item"));
        // For Ptz this gives "InputDeviceContextChangeAction.ptz". The action cuts "ptz" out again
        // and looks it up, so the untranslated name belongs here and the translated title only in
        // "text".
        item.setAttribute(QStringLiteral("object"),
                          QStringLiteral("InputDeviceContextChangeAction.") + name);
        item.setAttribute(QStringLiteral("text"), input->contextTitle(context));
        item.setAttribute(QStringLiteral("icon"), name);
        // QDomNode is a handle to shared data, so the item lands in the caller's tree although the
        // node was passed by value.
        node.appendChild(item);
    }
}
