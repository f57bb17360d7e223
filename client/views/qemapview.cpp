/*
 * Shows the scene of one e-map with zoom buttons, a button to the parent e-map and sliders for a
 * selected camera. The constructor builds the widgets, borrows the scene from the e-map manager
 * and then connects the signals. A selection change sets m_selected and loads the sliders;
 * dragging a slider changes that item. The sliders are visible while a camera is selected and the
 * administrator is logged in, so itemSelectionChanged() and onAdminLoginChanged() each test both
 * conditions.
 */
#include "client/views/qemapview.h"

#include "client/app/qiconmanager.h"
#include "client/base/actionmanagerinterface.h"
#include "client/base/adminmanagerinterface.h"
#include "client/base/emapmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/settingsinterface.h"
#include "client/views/qgraphicsemapitem.h"

#include <QtGui/QAction>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>

namespace {

QSlider *makeSlider(const QString &name, int maximum, QWidget *parent)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(0, maximum);
    return slider;
}

QToolButton *makeButton(const QString &name, const QString &icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(kivIcon(nullptr, icon));
    return button;
}

} // namespace

QEmapView::QEmapView(KivInterface *application, const QString &id,
                     LocalSettingsInterface *localSettings,
                     GlobalSettingsInterface *globalSettings, const QContextData &contextData,
                     QWidget *parent)
    : QViewWidget(application, id, nullptr, nullptr, contextData, parent)
{
    // The view keeps nothing, and its context does not matter.
    delete localSettings;
    // The base class was given null for both settings objects, so this view has to free them
    // itself.
    delete globalSettings;

    setWindowTitle(tr("E-maps"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *top = new QHBoxLayout();
    top->setObjectName(QStringLiteral("horizontalLayout"));

    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = m_titleLabel->font();
    titleFont.setPointSize(12);
    m_titleLabel->setFont(titleFont);

    m_itemConfigWidget = new QWidget(this);
    m_itemConfigWidget->setObjectName(QStringLiteral("itemConfigWidget"));
    auto *config = new QHBoxLayout(m_itemConfigWidget);
    config->setObjectName(QStringLiteral("horizontalLayout_2"));
    config->setContentsMargins(1, 1, 1, 1);
    config->addStretch();
    auto *label = new QLabel(tr("Rotation:"), m_itemConfigWidget);
    label->setObjectName(QStringLiteral("label"));
    // Rotation stops at 359 because 360 would equal 0, while the angle of view goes up to 360, a
    // full circle.
    m_rotationSlider = makeSlider(QStringLiteral("rotationSlider"), 359, m_itemConfigWidget);
    auto *label2 = new QLabel(tr("Angle of view:"), m_itemConfigWidget);
    label2->setObjectName(QStringLiteral("label_2"));
    m_aovSlider = makeSlider(QStringLiteral("aovSlider"), 360, m_itemConfigWidget);
    auto *label3 = new QLabel(tr("Radius:"), m_itemConfigWidget);
    label3->setObjectName(QStringLiteral("label_3"));
    m_radiusSlider = makeSlider(QStringLiteral("radiusSlider"), 999, m_itemConfigWidget);
    config->addWidget(label);
    config->addWidget(m_rotationSlider);
    config->addWidget(label2);
    config->addWidget(m_aovSlider);
    config->addWidget(label3);
    config->addWidget(m_radiusSlider);

    m_patentButton = makeButton(QStringLiteral("patentButton"), QStringLiteral("up"), this);
    m_zoomOutButton =
        makeButton(QStringLiteral("zoomOutButton"), QStringLiteral("zoom_out"), this);
    m_zoomInButton =
        makeButton(QStringLiteral("zoomInButton"), QStringLiteral("zoom_in"), this);
    top->addWidget(m_titleLabel);
    top->addWidget(m_itemConfigWidget);
    top->addWidget(m_patentButton);
    top->addWidget(m_zoomOutButton);
    top->addWidget(m_zoomInButton);
    layout->addLayout(top);

    m_graphicsView = new QGraphicsView(this);
    m_graphicsView->setObjectName(QStringLiteral("graphicsView"));
    m_graphicsView->setDragMode(QGraphicsView::ScrollHandDrag);
    m_graphicsView->setCacheMode(QGraphicsView::CacheBackground);
    layout->addWidget(m_graphicsView);

    // The first two parts of the view id name the e-map: "emap.3.1" gives "emap.3".
    m_emapId = id.section(QLatin1Char('.'), 0, 1);
    EmapManagerInterface *emaps = application ? application->emaps() : nullptr;
    QGraphicsScene *scene = emaps ? emaps->scene(m_emapId) : nullptr;
    // Without a manager, or for an unknown id, the scene is null and the view stays empty.
    m_graphicsView->setScene(scene);
    m_titleLabel->setText(emaps ? emaps->emapText(m_emapId) : QString());

    const QString parentId = emaps ? emaps->emapObject(m_emapId) : QString();
    // A non-empty parentId proves that emaps and application are not null, so both are used
    // unchecked below. A parent id containing ".root" gets no button, since the manager makes no
    // scene for the root.
    if (!parentId.isEmpty() && !parentId.contains(QLatin1String(".root"))) {
        m_patentButton->setText(emaps->emapText(parentId));
        ActionManagerInterface *actions = application->actions();
        if (QAction *up = actions ? actions->createAction(nullptr, parentId, QContextData())
                                  : nullptr) {
            // The action now lives as long as the view. setDefaultAction() replaces the button's
            // text and icon with the action's, so the text set above remains only when no action
            // was created.
            up->setParent(this);
            m_patentButton->setDefaultAction(up);
        }
    } else {
        m_patentButton->hide();
    }

    m_graphicsView->setInteractive(true);
    if (scene)
        connect(scene, &QGraphicsScene::selectionChanged, this, &QEmapView::itemSelectionChanged);
    m_itemConfigWidget->hide();
    if (auto *admin = dynamic_cast<QObject *>(application ? application->admin() : nullptr))
        connect(admin, SIGNAL(loginChanged(bool)), this, SLOT(onAdminLoginChanged(bool)));
    connect(m_zoomInButton, &QToolButton::clicked, this, &QEmapView::zoomIn);
    connect(m_zoomOutButton, &QToolButton::clicked, this, &QEmapView::zoomOut);
    // sliderMoved is sent when the user drags the handle, not on setValue(), so loading the
    // sliders for a new selection does not write rounded values back to the item.
    connect(m_rotationSlider, &QSlider::sliderMoved, this, &QEmapView::rotationChanged);
    connect(m_aovSlider, &QSlider::sliderMoved, this, &QEmapView::aovChanged);
    connect(m_radiusSlider, &QSlider::sliderMoved, this, &QEmapView::radiusChanged);
}

QEmapView::~QEmapView() = default;

bool QEmapView::selectedIsCamera() const
{
    return m_selected && m_selected->objectId().startsWith(QLatin1String("video."));
}

void QEmapView::itemSelectionChanged()
{
    // Cleared first, so that the slider slots do nothing when no e-map item is selected.
    m_selected = nullptr;
    QGraphicsScene *scene = m_graphicsView->scene();
    const QList<QGraphicsItem *> selected = scene ? scene->selectedItems() : QList<QGraphicsItem *>();
    QGraphicsEmapItem *first = nullptr;
    for (QGraphicsItem *item : selected) {
        if ((first = qgraphicsitem_cast<QGraphicsEmapItem *>(item)))
            break;
    }
    if (!first) {
        m_itemConfigWidget->hide();
        return;
    }
    // Set before the test, because selectedIsCamera() reads m_selected. An item that is no camera
    // stays selected here with the sliders hidden.
    m_selected = first;
    if (!selectedIsCamera()) {
        m_itemConfigWidget->hide();
        return;
    }
    // The sliders are loaded even when no administrator is logged in, because
    // onAdminLoginChanged() just shows them as they are. They hold whole numbers, so a rotation of
    // 89.7 appears as 89.
    m_rotationSlider->setValue(int(first->rotation()));
    m_aovSlider->setValue(first->angleOfView());
    m_radiusSlider->setValue(int(first->radius()));
    m_itemConfigWidget->setVisible(isAdminLoggedIn(application()));
}

void QEmapView::onAdminLoginChanged(bool loggedIn)
{
    m_itemConfigWidget->setVisible(loggedIn && selectedIsCamera());
}

void QEmapView::zoomIn()
{
    // m_zoomLevel counts the steps from the starting scale: two zoom-ins give level 2 and a scale
    // of ZoomFactor squared. It has to change together with scale(), or the limits would no longer
    // fit what is shown.
    if (m_zoomLevel >= MaxZoomLevel)
        return;
    m_graphicsView->scale(ZoomFactor, ZoomFactor);
    ++m_zoomLevel;
}

void QEmapView::zoomOut()
{
    // Level 0 is the starting scale, and zooming out stops there.
    if (m_zoomLevel <= 0)
        return;
    m_graphicsView->scale(1 / ZoomFactor, 1 / ZoomFactor);
    --m_zoomLevel;
}

void QEmapView::rotationChanged(int value)
{
    // The item reports its new rotation and the scene saves on that signal, so dragging the slider
    // writes the settings at each change.
    if (m_selected)
        m_selected->setRotation(value);
}

void QEmapView::aovChanged(int value)
{
    if (m_selected)
        m_selected->setAngleOfView(value);
}

void QEmapView::radiusChanged(int value)
{
    if (m_selected)
        m_selected->setRadius(value);
}
