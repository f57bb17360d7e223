/*
 * Assembles the shortcut configuration page from four editor tabs and one list of used keys. All
 * tabs are created first and connected to the application afterwards, each editor with the input
 * context whose table it edits. From then on the tabs work on their own, and this class just hands
 * out pointers to them.
 */
#include "client/input/shortcuts/qactionshortcutconfigview.h"

#include "client/input/shortcuts/qactionshortcutconfigsubview.h"
#include "client/input/shortcuts/qactionshortcutusedview.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QTabWidget>

QActionShortcutConfigView::QActionShortcutConfigView(KivInterface *application, const QString &id,
                                                     LocalSettingsInterface *localSettings,
                                                     GlobalSettingsInterface *globalSettings,
                                                     const QContextData &contextData,
                                                     QWidget *parent)
    : QViewWidget(application, id, localSettings, globalSettings, contextData, parent)
{
    setObjectName(QStringLiteral("QActionShortcutConfigViewClass"));
    resize(695, 300);
    setWindowTitle(tr("Shortcuts"));

    auto *horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    horizontalLayout->addWidget(m_tabWidget);

    // Needs m_tabWidget to exist already. The order of the calls below is the order of the tabs on
    // screen.
    auto editor = [this](const char *name, const QString &text) {
        auto *tab = new QActionShortcutConfigSubView(m_tabWidget);
        tab->setObjectName(QLatin1String(name));
        m_tabWidget->addTab(tab, text);
        return tab;
    };
    m_globalTab = editor("globalTab", tr("Global shortcuts"));
    m_viewTab = editor("viewTab", tr("View mode"));
    m_ptzTab = editor("ptzTab", tr("PTZ mode"));
    m_zoomTab = editor("zoomTab", tr("Zoom mode"));
    m_usedShortcutTab = new QActionShortcutUsedView(m_tabWidget);
    m_usedShortcutTab->setObjectName(QStringLiteral("usedShortcutTab"));
    m_tabWidget->addTab(m_usedShortcutTab, tr("Used shortcut list"));
    m_tabWidget->setCurrentIndex(0);

    // Pairs each editor with its context, independently of the tab order. A new editor tab needs
    // an entry here too, or it gets no application and its tree stays empty.
    const std::pair<QActionShortcutConfigSubView *, InputContext> editors[] = {
        {m_globalTab, InputContext::Default},
        {m_ptzTab, InputContext::Ptz},
        {m_viewTab, InputContext::View},
        {m_zoomTab, InputContext::Zoom},
    };
    for (const auto &[tab, context] : editors) {
        // setApplication fills the categories and setContext then draws the tree for the selected
        // one. In the reverse order the refresh would run without an application and leave the
        // tree empty.
        tab->setApplication(application);
        tab->setContext(context);
    }
    m_usedShortcutTab->setApplication(application);
}
