// The layout at the density the wrapper gave the X server (GEARSPAN_TEST_DPI): at 106 the
// stored layout exactly; at 96 the window font is 13 px and every control and own font is
// scaled by 13/14, rounded to the nearest pixel. The window's place and outer size stay.
#include <iterator>
#include <memory>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include "form/window.h"
#include "ui_test_support.h"

using namespace gearspan;
using namespace gearspan::testing;

namespace {

struct TExpectedAt96 {
    const char* name;
    QRect at96;
};

// At 106 each control has its bounds from the window's table; at 96 they are worked out
// here by hand from the rule: round(v × 13 / 14).
const TExpectedAt96 kExpectedAt96[] = {
    {"Image1", {0, 0, 380, 350}},
    {"Label1", {82, 30, 67, 17}},
    {"Label2", {82, 64, 67, 17}},
    {"Label3", {82, 130, 67, 17}},
    {"Label4", {82, 164, 67, 17}},
    {"Label5", {62, 243, 50, 17}},
    {"Label6", {214, 243, 50, 17}},
    {"Label7", {84, 97, 67, 17}},
    {"Label8", {62, 275, 50, 17}},
    {"Label9", {214, 275, 50, 17}},
    {"Label10", {62, 307, 50, 17}},
    {"Label11", {214, 307, 50, 17}},
    {"Edit1", {170, 27, 121, 20}},
    {"Edit2", {170, 60, 121, 20}},
    {"Edit3", {170, 127, 121, 20}},
    {"Edit4", {170, 162, 121, 20}},
    {"Edit5", {118, 241, 81, 21}},
    {"Button1", {154, 199, 57, 25}},
    {"Edit6", {270, 241, 48, 21}},
    {"Edit7", {170, 94, 121, 20}},
    {"Edit8", {118, 272, 81, 20}},
    {"Edit9", {270, 272, 48, 20}},
    {"Edit10", {118, 305, 81, 20}},
    {"Edit11", {270, 305, 48, 20}},
};
static_assert(std::size(kExpectedAt96) == kControls.size());

QRect At106(const TControlLayout& control)
{
    const TBounds& bounds = control.Bounds;
    return QRect(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

}  // namespace

class DensityTest : public QObject {
    Q_OBJECT

    int density_ = 0;
    std::unique_ptr<TForm1> form_;

private slots:
    void initTestCase()
    {
        density_ = qEnvironmentVariableIntValue("GEARSPAN_TEST_DPI");
        QVERIFY2(density_ == 96 || density_ == 106, "run through run_under_xvfb.sh --dpi 96|106");
        // The server and Qt must agree, or this would test some other density.
        QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()), density_);
        form_ = ShowFreshForm();
    }
    void cleanupTestCase() { form_.reset(); }

    void controlGeometry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("expected");
        for (const TExpectedAt96& control : kExpectedAt96) {
            const TControlLayout* layout = FindControl(control.name);
            QVERIFY(layout);
            QTest::newRow(control.name) << QString(control.name)
                                        << (density_ == 106 ? At106(*layout) : control.at96);
        }
    }

    void controlGeometry()
    {
        QFETCH(QString, name);
        QFETCH(QRect, expected);
        QWidget* control = form_->findChild<QWidget*>(name);
        QVERIFY(control);
        if (auto* label = qobject_cast<QLabel*>(control)) {
            // Sized to its text: the stored size, or more where the face needs it.
            const QSize text = QFontMetrics(label->font()).size(Qt::TextSingleLine, label->text());
            QCOMPARE(label->pos(), expected.topLeft());
            QCOMPARE(label->size(), expected.size().expandedTo(text));
        } else {
            QCOMPARE(control->geometry(), expected);
        }
    }

    void fontsAndWindow()
    {
        const bool design = density_ == 106;
        QCOMPARE(form_->font().pixelSize(), design ? 14 : 13);
        for (const char* name : {"Edit1", "Edit7", "Edit8", "Edit11"})
            QCOMPARE(Field(form_.get(), name)->font().pixelSize(), design ? 14 : 13);
        for (const char* name : {"Label1", "Label5", "Label11", "Button1"})
            QCOMPARE(form_->findChild<QWidget*>(name)->font().pixelSize(), design ? 18 : 17);
        for (const char* name : {"Edit5", "Edit6"})
            QCOMPARE(Field(form_.get(), name)->font().pixelSize(), design ? 15 : 14);
        // The asked-for face resolves to a real Chinese face, at the asked-for size.
        const QFontInfo resolved(form_->findChild<QLabel*>("Label1")->font());
        QCOMPARE(resolved.pixelSize(), design ? 18 : 17);
        QVERIFY2(QFontDatabase::families(QFontDatabase::SimplifiedChinese).contains(resolved.family()),
                 qPrintable(resolved.family()));
        // It is the best of the faces the application installed for "宋体".
        QVERIFY(!App().SongFaces().isEmpty());
        QCOMPARE(resolved.family(), App().SongFaces().front());
        QCOMPARE(form_->frameGeometry(), QRect(kWindow.Outer.Left, kWindow.Outer.Top,
                                               kWindow.Outer.Width, kWindow.Outer.Height));
    }

    // The results do not depend on the density.
    void calculates()
    {
        SetInputs(form_.get(), "30", "1", "0", "0", "20");
        ClickOk(form_.get());
        QCOMPARE(Outputs(form_.get()), QStringList({"10.7526", "4", "7.8005", "3", "13.7048", "5"}));
    }
};

GEARSPAN_UI_TEST_MAIN(DensityTest)
#include "density_test.moc"
