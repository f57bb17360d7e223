/*
 * Checks how the style sheet manager picks a sheet from the built-in ones, the styles folder, the
 * stored setting and a forced option, and whether the results are readable. The fixture tests
 * write sheets and settings into a temporary folder, call the manager, then read back the
 * application's style sheet and the stored name. One test draws real widgets and measures their
 * arrows. The contrast tests need no manager: they parse sheet text into rules, turn the values
 * into colours and list the text and background pairs below 4.5:1.
 */
#include "client/app/qstylesheetmanager.h"
#include "client/app/qsettingsmanager.h"
#include "clientcorehelpers.h"
#include "tests/client/iconcheck.h"
#include "tests/support/kivtest.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include <memory>

using clientcore::FixedOptions;

namespace {

// The application object is shared by the whole process, while the folder and settings belong to
// one test. Sheets written here reach the manager only through the folder path passed to its
// constructor.
class StyleSheetTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        // The cast gives null if the running application is only a QCoreApplication, which has no
        // style sheet to set.
        app = qobject_cast<QApplication *>(QCoreApplication::instance());
        ASSERT_TRUE(app);
        settings.setSettingsPath(path() + "/settings");
    }
    // A style sheet set on the application outlives the test, so it is cleared here; otherwise the
    // next test would start with this one's colours.
    void TearDown() override { app->setStyleSheet(QString()); }

    // The file name carries the suffix that the choice leaves out: "kiv_style.qss" is chosen as
    // "kiv". The file is closed when the function returns, so the text is on disk before a manager
    // looks for it.
    void writeSheet(const QString &name, const QByteArray &text)
    {
        ASSERT_TRUE(QDir().mkpath(path() + "/styles"));
        QFile file(path() + "/styles/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Reads through a group object of its own instead of asking the style sheet manager, so a test
    // sees what was really saved. The caller of localSettings owns the group, hence the
    // unique_ptr.
    QString stored()
    {
        std::unique_ptr<LocalSettingsInterface> group(settings.localSettings("styleSettings"));
        return group->value("styleSheet").toString();
    }

    void store(const QString &name)
    {
        std::unique_ptr<LocalSettingsInterface> group(settings.localSettings("styleSettings"));
        group->setValue("styleSheet", name);
    }

    // Returns an empty string when the resource cannot be opened. A test that compares against the
    // result should first assert that it is not empty, or two empty strings would pass as equal.
    static QString builtIn(const QString &resource)
    {
        QFile file(resource);
        return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromLocal8Bit(file.readAll())
                                                                 : QString();
    }

    QApplication *app = nullptr;
    // A fixture member, so it outlives the managers that the tests create on the stack with a
    // pointer to it.
    QSettingsManager settings;
};

TEST_F(StyleSheetTest, WithoutStylesFolderOnlyBuiltInSheetsExist)
{
    // No sheet has been written, so there is no styles folder and "kiv" and "win" have no file
    // behind them.
    QStyleSheetManager sheets(app, &settings, path());
    const QString defaultSheet = builtIn(":/data/default_style.qss");
    ASSERT_FALSE(defaultSheet.isEmpty());
    ASSERT_FALSE(builtIn(":/data/oem_style.qss").isEmpty());

    store("kiv"); // stored, but not on offer here
    EXPECT_TRUE(sheets.apply(nullptr));
    EXPECT_EQ(app->styleSheet(), defaultSheet);
    // The default sheet was applied as a fallback, not chosen, so no current name is reported even
    // though "kiv" is still stored.
    EXPECT_TRUE(sheets.currentStyleSheet().isEmpty());
    EXPECT_FALSE(sheets.setStyleSheet("kiv"));
    EXPECT_FALSE(sheets.setStyleSheet("win"));
    EXPECT_TRUE(sheets.setStyleSheet("oem"));
    EXPECT_EQ(app->styleSheet(), builtIn(":/data/oem_style.qss"));
    EXPECT_EQ(stored(), "oem");
}

TEST_F(StyleSheetTest, StoredChoiceIsAppliedAndKivStyleReported)
{
    writeSheet("kiv_style.qss", "QWidget { color: #123456; }");
    writeSheet("win_style.qss", "QWidget { color: #654321; }");
    store("kiv");
    QStyleSheetManager sheets(app, &settings, path());
    EXPECT_TRUE(sheets.apply(nullptr));
    EXPECT_EQ(app->styleSheet(), "QWidget { color: #123456; }");
    EXPECT_EQ(sheets.currentStyleSheet(), "kiv");
    EXPECT_TRUE(sheets.isKivStyle());

    // Switching while running must do three things at once: apply the new sheet, change the
    // reported name and save the choice.
    EXPECT_TRUE(sheets.setStyleSheet("win"));
    EXPECT_FALSE(sheets.isKivStyle());
    EXPECT_EQ(stored(), "win");
    EXPECT_EQ(app->styleSheet(), "QWidget { color: #654321; }");
}

TEST_F(StyleSheetTest, ForcedSheetLocksTheChoice)
{
    writeSheet("kiv_style.qss", "QWidget { color: #123456; }");
    store("oem");
    // The option names the sheet in the same short form as the stored setting, and wins over the
    // stored "oem".
    FixedOptions options({{"kiv.style", "kiv"}});
    QStyleSheetManager sheets(app, &settings, path());
    EXPECT_TRUE(sheets.apply(&options));
    EXPECT_EQ(app->styleSheet(), "QWidget { color: #123456; }");
    EXPECT_FALSE(sheets.isKivStyle()); // forced sheets leave no current name
    EXPECT_FALSE(sheets.setStyleSheet("default"));
    // Neither forcing a sheet nor the refused change writes to the settings, so the user's own
    // choice is still there for a start without the option.
    EXPECT_EQ(stored(), "oem");
    EXPECT_EQ(app->styleSheet(), "QWidget { color: #123456; }");
}

TEST_F(StyleSheetTest, UnknownForcedSheetClearsTheStyle)
{
    // Starts from a visible style, so the empty result below proves that apply cleared it and not
    // that nothing was ever set.
    app->setStyleSheet("QWidget { color: red; }");
    FixedOptions options({{"kiv.style", "nosuch"}});
    QStyleSheetManager sheets(app, &settings, path());
    EXPECT_TRUE(sheets.apply(&options));
    EXPECT_TRUE(app->styleSheet().isEmpty());
}

// The dark sheet styles the frames of combo boxes, spin boxes and scroll
// bars: their arrows are drawn all the same, standing out from the buttons
// they sit on.
TEST_F(StyleSheetTest, DarkSheetDrawsTheArrowsOfStyledBoxes)
{
    QStyleSheetManager sheets(app, &settings, path());
    ASSERT_TRUE(sheets.setStyleSheet("oem"));
    // The window owns its layout and child widgets, so the plain new calls below need no delete.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *combo = new QComboBox(&window);
    combo->addItems({"one", "two"});
    auto *editable = new QComboBox(&window);
    editable->setEditable(true);
    auto *spin = new QSpinBox(&window);
    auto *time = new QDateTimeEdit(&window);
    auto *scroll = new QScrollBar(Qt::Vertical, &window);
    scroll->setFixedHeight(120);
    for (QWidget *widget : std::initializer_list<QWidget *>{combo, editable, spin, time, scroll})
        layout->addWidget(widget);
    // Showing the window and handling the pending events lets styling and layout settle, so the
    // sizes used for the arrow rectangles are the final ones.
    window.show();
    QCoreApplication::processEvents();

    // The arrow's part of `widget` as drawn: its picture against the part's
    // own background.
    const auto arrowContrast = [](QWidget *widget, QStyle::ComplexControl control, QStyle::SubControl part) {
        const QImage image = widget->grab().toImage();
        // Points at whichever option below fits the widget. All three are declared outside the
        // branches so that the chosen one is still alive when the style reads it.
        QStyleOptionComplex *option = nullptr;
        QStyleOptionComboBox comboOption;
        QStyleOptionSpinBox spinOption;
        QStyleOptionSlider sliderOption;
        // initFrom fills only the common parts such as rectangle, state and palette. What belongs
        // to one kind of widget, like editable or the scroll range, has to be copied by hand.
        if (auto *box = qobject_cast<QComboBox *>(widget)) {
            comboOption.initFrom(box);
            comboOption.editable = box->isEditable();
            option = &comboOption;
        } else if (auto *bar = qobject_cast<QScrollBar *>(widget)) {
            sliderOption.initFrom(bar);
            sliderOption.orientation = bar->orientation();
            sliderOption.minimum = bar->minimum();
            sliderOption.maximum = bar->maximum();
            option = &sliderOption;
        } else {
            // Takes both the spin box and the date and time edit: each is a QAbstractSpinBox and
            // is laid out by the style as CC_SpinBox.
            spinOption.initFrom(widget);
            spinOption.buttonSymbols = QAbstractSpinBox::UpDownArrows;
            spinOption.subControls = QStyle::SC_All;
            option = &spinOption;
        }
        // Asks the style in effect on the widget, so the rectangle follows the sheet's own sizes
        // for the part. A null picture counts as contrast 0 and so fails the 3.0 limit.
        const QRect rect = widget->style()->subControlRect(control, option, part, widget);
        const QImage region = image.copy(rect);
        return region.isNull() ? 0.0 : iconcheck::inkContrast(region, iconcheck::dominantColour(region), 4);
    };
    // One row for each arrow, so a widget with two arrows appears twice. The name is printed on
    // failure, and since the loop uses EXPECT, one bad arrow does not hide the others.
    const struct
    {
        const char *what;
        QWidget *widget;
        QStyle::ComplexControl control;
        QStyle::SubControl part;
    } arrows[] = {
        {"combo box", combo, QStyle::CC_ComboBox, QStyle::SC_ComboBoxArrow},
        {"editable combo box", editable, QStyle::CC_ComboBox, QStyle::SC_ComboBoxArrow},
        {"spin box up", spin, QStyle::CC_SpinBox, QStyle::SC_SpinBoxUp},
        {"spin box down", spin, QStyle::CC_SpinBox, QStyle::SC_SpinBoxDown},
        {"date and time up", time, QStyle::CC_SpinBox, QStyle::SC_SpinBoxUp},
        {"date and time down", time, QStyle::CC_SpinBox, QStyle::SC_SpinBoxDown},
        {"scroll bar up", scroll, QStyle::CC_ScrollBar, QStyle::SC_ScrollBarSubLine},
        {"scroll bar down", scroll, QStyle::CC_ScrollBar, QStyle::SC_ScrollBarAddLine},
    };
    for (const auto &arrow : arrows)
        EXPECT_GE(arrowContrast(arrow.widget, arrow.control, arrow.part), 3.0) << arrow.what;
}

} // namespace

// The built-in sheets live in the client's static library.
static void initStyleResources()
{
    // Resources in a static library may be dropped by the linker unless something refers to them,
    // and this macro makes that reference. It must be used outside any namespace, which is why the
    // function stands between the two anonymous ones.
    Q_INIT_RESOURCE(styles);
}

namespace {

// WCAG 2 relative luminance and contrast ratio.
double luminance(const QColor &colour)
{
    // Undoes the sRGB curve before weighting. For #777777 each channel is 119/255 = 0.467 and
    // becomes about 0.184; the weights add up to 1, so a grey's luminance equals its channel
    // value.
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
        + 0.0722 * channel(colour.blueF());
}

// The order of the arguments does not matter, as the lighter colour goes on top. The result runs
// from 1 for equal colours to 21 for black and white, and the 0.05 keeps the divisor above zero.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// One block of a sheet. A selector list stays a single string, and a property declared twice keeps
// its last value.
struct SheetRule
{
    QString selector;
    QHash<QString, QString> properties;
};

QList<SheetRule> parseSheet(QString text)
{
    // Comments go first because they may contain braces or semicolons that would upset the
    // splitting. The match is lazy, so it ends at the first closing mark, and it may span lines.
    static const QRegularExpression comments(QStringLiteral("/\\*.*?\\*/"),
                                             QRegularExpression::DotMatchesEverythingOption);
    text.remove(comments);
    QList<SheetRule> rules;
    for (const QString &block : text.split(QLatin1Char('}'), Qt::SkipEmptyParts)) {
        // Each piece is "selector { declarations" with its closing brace already gone; the blank
        // rest after the last rule has no opening brace and is skipped.
        const qsizetype open = block.indexOf(QLatin1Char('{'));
        if (open < 0)
            continue;
        SheetRule rule{block.left(open).simplified(), {}};
        for (const QString &declaration : block.mid(open + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Only the first colon separates name from value, so "background:
            // qlineargradient(x1:0, stop:0 #222)" keeps the colons inside the gradient.
            const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
            if (colon > 0)
                rule.properties.insert(declaration.left(colon).trimmed(), declaration.mid(colon + 1).trimmed());
        }
        rules << rule;
    }
    return rules;
}

// The solid colours of a value: one colour, or each stop of a gradient;
// none for "transparent", "none" and the like.
QList<QColor> coloursOf(const QString &value)
{
    QList<QColor> colours;
    // Searched for anywhere in the value, so the gradient stops "#222" and "#aaa" give two
    // colours. Only when no hex colour is found is the whole value tried as a colour name.
    static const QRegularExpression hex(QStringLiteral("#[0-9a-fA-F]{3,8}\\b"));
    for (auto it = hex.globalMatch(value); it.hasNext();)
        colours << QColor::fromString(it.next().captured());
    if (colours.isEmpty()) {
        const QColor named = QColor::fromString(value);
        // "transparent" is a valid name but has alpha 0, so it is left out here.
        if (named.isValid() && named.alpha() == 255)
            colours << named;
    }
    return colours;
}

// Text and background pairs the sheet chooses, below 4.5:1. A rule that
// sets only one of the two is paired with the sheet's base colour (its
// universal rule, else the platform look). Parts without text (grooves,
// handles, indicators, frame lines …) and disabled states are left out.
QStringList lowContrastPairs(const QString &sheet)
{
    const QList<SheetRule> rules = parseSheet(sheet);
    // Needs a running QApplication, since the fallback colours come from its style.
    const QPalette platform = QApplication::style()->standardPalette();
    QColor baseText = platform.color(QPalette::Active, QPalette::WindowText);
    QColor baseBackground = platform.color(QPalette::Active, QPalette::Window);
    // A pass of its own, so the base colours are known before any rule is checked, wherever the
    // universal rule stands. If several set them, the last one wins.
    for (const SheetRule &rule : rules) {
        if (rule.selector != QLatin1String("*") && rule.selector != QLatin1String("QWidget"))
            continue;
        if (const QList<QColor> c = coloursOf(rule.properties.value("color")); !c.isEmpty())
            baseText = c.first();
        if (const QList<QColor> c = coloursOf(rule.properties.value("background-color")); !c.isEmpty())
            baseBackground = c.first();
    }
    static const QRegularExpression noText(QStringLiteral(
        "::(groove|handle|add-line|sub-line|add-page|sub-page|indicator|separator|branch|"
        "up-button|down-button|up-arrow|down-arrow|drop-down|tear|scroller|corner|pane|chunk|"
        "left-arrow|right-arrow|close-button)|:disabled|frameShape"));
    QStringList low;
    for (const SheetRule &rule : rules) {
        if (noText.match(rule.selector).hasMatch())
            continue;
        // Compares one text property with one or more background properties of the current rule.
        // The last two arguments stand in for whichever side the rule leaves unset.
        const auto check = [&](const QString &textKey, const QStringList &backgroundKeys,
                               const QColor &text, const QColor &background) {
            QList<QColor> texts = coloursOf(rule.properties.value(textKey));
            QList<QColor> backgrounds;
            for (const QString &key : backgroundKeys)
                backgrounds += coloursOf(rule.properties.value(key));
            // The rule chooses neither colour, so there is nothing to judge.
            if (texts.isEmpty() && backgrounds.isEmpty())
                return;
            if (texts.isEmpty())
                texts << text;
            if (backgrounds.isEmpty())
                backgrounds << background;
            // Every text colour meets every background, so a gradient must be readable at each of
            // its stops, and one rule can add several lines to the result.
            for (const QColor &fg : std::as_const(texts))
                for (const QColor &bg : std::as_const(backgrounds))
                    if (contrast(fg, bg) < 4.5)
                        low << QStringLiteral("%1: %2 on %3 = %4:1")
                                   .arg(rule.selector, fg.name(), bg.name())
                                   .arg(contrast(fg, bg), 0, 'f', 2);
        };
        check(QStringLiteral("color"), {QStringLiteral("background-color"), QStringLiteral("background")},
              baseText, baseBackground);
        // Selection colours form a separate pair, checked only when the rule sets at least one of
        // them, with fixed colours standing in for the other.
        if (rule.properties.contains(QStringLiteral("selection-color"))
            || rule.properties.contains(QStringLiteral("selection-background-color")))
            check(QStringLiteral("selection-color"), {QStringLiteral("selection-background-color")},
                  QColor(Qt::white), QColor(0x5e, 0x37, 0x00));
    }
    return low;
}

TEST(StyleSheetContrast, TheMeasureFollowsWcag)
{
    // Black and white give (1 + 0.05) / (0 + 0.05) = 21. The grey in the next line gives 1.05 /
    // 0.234 = 4.48, just under the limit.
    EXPECT_NEAR(contrast(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrast(QColor("#777777"), Qt::white), 4.48, 0.01);
    EXPECT_EQ(lowContrastPairs("QLabel#a { color: #808080; background-color: #6a6a6a; }").size(), 1);
    // The label sets no text colour, so it takes #bbb from the QWidget rule. On #222 that gives
    // about 8.3:1 and passes, on #aaa about 1.2:1 and fails, hence one pair.
    EXPECT_EQ(lowContrastPairs("QWidget { color: #bbb; background-color: #333; }\n"
                               "QLabel#b { background: qlineargradient(x1:0, stop:0 #222, stop:1 #aaa); }")
                  .size(),
              1);
    // A handle carries no text, so its rule is skipped whatever its colour.
    EXPECT_TRUE(lowContrastPairs("QSlider::handle { background: #FF9600; }").isEmpty());
}

// Our own style sheets choose colours that text can be read on.
TEST(StyleSheetContrast, BuiltInSheetsKeepTextAtLeastFourAndAHalfToOne)
{
    initStyleResources();
    for (const char *sheet : {":/data/default_style.qss", ":/data/oem_style.qss"}) {
        QFile file(QString::fromLatin1(sheet));
        // A sheet that could not be opened would read as empty and yield no pairs, so this must
        // stop the test instead of letting it pass.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << sheet;
        const QStringList low = lowContrastPairs(QString::fromUtf8(file.readAll()));
        EXPECT_TRUE(low.isEmpty()) << sheet << ":\n" << qPrintable(low.join('\n'));
    }
}

} // namespace
