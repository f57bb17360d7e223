/*
 * Fills a combo box with recorders, a tool bar with the current recorder's layouts and a side area
 * with its tools. No device id is stored here: each refresh asks the client's current-item object
 * again, so the three parts agree. A choice in the combo box only sets the current device; the
 * deviceChanged signal then leads to onDeviceChanged, which updates the selection and rebuilds the
 * other two. The constructor creates the widgets first, then connects, then runs each refresh
 * once, because the refreshes use the widgets without checking them.
 */
#include "client/layouts/qlayoutactionstoolbar.h"

#include "client/base/actionmanagerinterface.h"
#include "client/base/currentiteminterface.h"
#include "client/base/gridlayoutmanagerinterface.h"
#include "client/base/ifdvrcontrollertree.h"
#include "client/base/kivinterface.h"
#include "client/base/qitemcontext.h"
#include "client/base/settingsinterface.h"
#include "client/base/viewmanagerinterface.h"
#include "client/views/qxmlcombobox.h"
#include "core/app/ifapp.h"
#include "core/app/ifplugin.h"
#include "core/app/qcorecallback.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolBar>
#include <QtXml/QDomDocument>

// Holds plain pointers only. The widgets and layouts belong to the view passed to setupUi through
// Qt's parent chain, so destroying this struct deletes none of them.
struct QLayoutActionsToolBar::Ui
{
    QHBoxLayout *horizontalLayout = nullptr;
    QXmlComboBox *dvrComboBox = nullptr;
    QHBoxLayout *headerLayout = nullptr;

    void setupUi(QWidget *view)
    {
        if (view->objectName().isEmpty())
            view->setObjectName(QStringLiteral("QLayoutActionsToolBar"));
        view->resize(1141, 40);
        // 16777215 is Qt's own maximum widget size, so the width stays unlimited while the height
        // is capped at one row.
        view->setMaximumSize(16777215, 40);
        view->setWindowTitle(QString());
        horizontalLayout = new QHBoxLayout(view);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout->setContentsMargins(3, 3, 3, 3);
        dvrComboBox = new QXmlComboBox(view);
        dvrComboBox->setObjectName(QStringLiteral("dvrComboBox"));
        // Stretch 1 here against 3 for headerLayout below: the combo box gets about a quarter of
        // the width, as far as size limits allow.
        horizontalLayout->addWidget(dvrComboBox, 1);
        headerLayout = new QHBoxLayout();
        headerLayout->setObjectName(QStringLiteral("headerLayout"));
        headerLayout->setSpacing(0);
        headerLayout->setSizeConstraint(QLayout::SetMinAndMaxSize);
        horizontalLayout->addLayout(headerLayout, 3);
    }
};

QLayoutActionsToolBar::QLayoutActionsToolBar(KivInterface *application, const QString &id,
                                             LocalSettingsInterface *localSettings,
                                             GlobalSettingsInterface *globalSettings,
                                             const QContextData &context, QWidget *parent)
    : QViewWidget(application, id, localSettings, globalSettings, context, parent),
      m_ui(std::make_unique<Ui>())
{
    m_ui->setupUi(this);
    m_callbacks = std::make_unique<QCoreCallback>(application ? application->guiThread() : nullptr);

    IfApp *core = application ? application->core() : nullptr;
    IfPluginManager *plugins = core ? core->pluginManager() : nullptr;
    void *controller = nullptr;
    // The plug-in comes back as a void pointer, so the static_cast is right only while the IID
    // asked for belongs to the same interface as the cast. If the query fails, m_dvrController
    // stays null and the combo box stays empty.
    if (plugins && plugins->queryPlugin(QStringLiteral("DvrController"), IfDvrControllerTree::IID,
                                        &controller))
        m_dvrController = static_cast<IfDvrControllerTree *>(controller);

    m_toolBar = new QToolBar(this);
    // The tool bar takes index 0 and refreshActions appends the tool area, so the tool area stays
    // on the right however often it is rebuilt.
    m_ui->headerLayout->insertWidget(0, m_toolBar);
    m_ui->dvrComboBox->setIconManager(application ? application->icons() : nullptr);
    m_ui->dvrComboBox->raise();

    // The interface type is not used as a QObject directly, hence the dynamic_cast; a null
    // application or manager gives null and skips the connection. The signal and slot are matched
    // by text at run time, so renaming either one compiles but stops the updates.
    if (auto *layouts = dynamic_cast<QObject *>(application ? application->layouts() : nullptr))
        connect(layouts, SIGNAL(layoutsForDeviceChanged(QString)), this,
                SLOT(onLayoutsChanged(QString)));
    if (auto *current = dynamic_cast<QObject *>(application ? application->current() : nullptr))
        connect(current, SIGNAL(deviceChanged()), this, SLOT(onDeviceChanged()));
    connect(m_ui->dvrComboBox, &QXmlComboBox::currentItemChanged, this,
            &QLayoutActionsToolBar::changeCurrentDevice);

    if (m_dvrController && m_dvrController->treeChangedNotifier())
        m_callbacks->connect(m_dvrController->treeChangedNotifier(), this,
                             &QLayoutActionsToolBar::refreshDvrs);

    refreshDvrs();
    refreshLayouts();
    refreshActions();
}

QLayoutActionsToolBar::~QLayoutActionsToolBar()
{
    // Detach the recorder-tree callback before the widgets go.
    m_callbacks.reset();
    // This frees the pointer struct only; the base class destructor deletes the child widgets
    // later. dvrComboBox() and the refresh methods must not run after this point.
    m_ui.reset();
}

QXmlComboBox *QLayoutActionsToolBar::dvrComboBox() const
{
    return m_ui->dvrComboBox;
}

QString QLayoutActionsToolBar::currentDevice() const
{
    CurrentItemInterface *current = application() ? application()->current() : nullptr;
    return current ? current->device() : QString();
}

// Rebuilds the recorder list from the plug-in's XML. The box is cleared first, so a missing
// plug-in or XML that does not parse leaves it empty rather than showing old recorders.
void QLayoutActionsToolBar::refreshDvrs()
{
    m_ui->dvrComboBox->clear();
    if (!m_dvrController)
        return;
    QDomDocument document;
    if (!document.setContent(m_dvrController->recorderTree()))
        return;
    m_ui->dvrComboBox->setContent(document.documentElement(), true);
    m_ui->dvrComboBox->setSelectedObject(currentDevice());
}

void QLayoutActionsToolBar::changeCurrentDevice(const QString &deviceId)
{
    // An empty id means that nothing is selected, and it must not replace the client's current
    // device.
    if (deviceId.isEmpty())
        return;
    if (CurrentItemInterface *current = application() ? application()->current() : nullptr)
        current->setDevice(deviceId);
}

// Runs for device changes from anywhere in the client, including those started by this combo box,
// which is why the selection is set again here.
void QLayoutActionsToolBar::onDeviceChanged()
{
    m_ui->dvrComboBox->setSelectedObject(currentDevice());
    refreshLayouts();
    refreshActions();
}

void QLayoutActionsToolBar::onLayoutsChanged(const QString &deviceId)
{
    // Layout changes of other recorders do not affect this tool bar; its content is fetched anew
    // when one of them becomes current.
    if (deviceId == currentDevice())
        refreshLayouts();
}

void QLayoutActionsToolBar::refreshLayouts()
{
    // QToolBar::clear() only removes the actions and does not delete them, so the list is taken
    // beforehand and deleted afterwards. Without this, each refresh would leave the old actions
    // behind.
    const QList<QAction *> old = m_toolBar->actions();
    m_toolBar->clear();
    qDeleteAll(old);

    KivInterface *app = application();
    GridLayoutManagerInterface *layouts = app ? app->layouts() : nullptr;
    ActionManagerInterface *actions = app ? app->actions() : nullptr;
    if (!layouts || !actions)
        return;
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    QDomNode parent = root;
    layouts->copyDeviceLayouts(currentDevice(), parent);

    const QContextData params = QItemContext(baseContext()).flatten();
    // The first element under root is the layout group, and its direct children become the
    // entries. A group with children a, b and c gives three actions; elements below those are not
    // visited. Without a group the element is null and the loop does not run.
    const QDomElement group = root.firstChildElement();
    for (QDomElement e = group.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        QAction *action = actions->createAction(m_toolBar, e.attribute(QStringLiteral("object")), params);
        if (action)
            m_toolBar->addAction(action);
    }
    // Captions are shown for up to three entries; from the fourth on, only icons, to save width in
    // the single row.
    m_toolBar->setToolButtonStyle(m_toolBar->actions().size() < 4 ? Qt::ToolButtonTextBesideIcon
                                                                   : Qt::ToolButtonIconOnly);
}

void QLayoutActionsToolBar::refreshActions()
{
    // The old area goes first, so a device without a tool area, or a failed creation, leaves none
    // on show. Deleting null is harmless.
    delete m_toolArea;
    m_toolArea = nullptr;
    const QString device = currentDevice();
    KivInterface *app = application();
    if (!device.startsWith(QLatin1String("tarn.")) || !app || !app->views() || !app->settings())
        return;
    QString name = device + QStringLiteral("_ToolArea");
    // Replaces every dot, including those within the device id: "tarn.7" becomes "tarn.7_ToolArea"
    // and then "tarn_7_ToolArea". The result names both the local and the global settings, so
    // changing this rule would detach the settings already stored.
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    m_toolArea = app->views()->createView(this, QStringLiteral("ToolAreaView"),
                                          app->settings()->localSettings(name),
                                          app->settings()->globalSettings(name),
                                          QItemContext(baseContext()).flatten());
    if (!m_toolArea)
        return;
    m_toolArea->setFixedWidth(ToolAreaWidth);
    m_ui->headerLayout->addWidget(m_toolArea);
}
