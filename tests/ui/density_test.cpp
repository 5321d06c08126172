// The layout at the density the wrapper gave the X server (GEARSPAN_TEST_DPI): at 106 the
// stored layout exactly; at 96 the window font is 13 px and every control and own font is
// scaled by 13/14, rounded to the nearest pixel. The window's place and outer size stay.
#include <memory>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include "ui_test_support.h"

using namespace gearspan;
using namespace gearspan::testing;

namespace {

struct TExpectedControl {
    const char* name;
    QRect at106;
    QRect at96;
};

// Worked out by hand from the rule: round(v × 13 / 14).
const TExpectedControl kExpected[] = {
    {"Image1", {0, 0, 409, 377}, {0, 0, 380, 350}},
    {"Label1", {88, 32, 72, 18}, {82, 30, 67, 17}},
    {"Label2", {88, 69, 72, 18}, {82, 64, 67, 17}},
    {"Label3", {88, 140, 72, 18}, {82, 130, 67, 17}},
    {"Label4", {88, 177, 72, 18}, {82, 164, 67, 17}},
    {"Label5", {67, 262, 54, 18}, {62, 243, 50, 17}},
    {"Label6", {230, 262, 54, 18}, {214, 243, 50, 17}},
    {"Label7", {90, 104, 72, 18}, {84, 97, 67, 17}},
    {"Label8", {67, 296, 54, 18}, {62, 275, 50, 17}},
    {"Label9", {230, 296, 54, 18}, {214, 275, 50, 17}},
    {"Label10", {67, 331, 54, 18}, {62, 307, 50, 17}},
    {"Label11", {230, 331, 54, 18}, {214, 307, 50, 17}},
    {"Edit1", {183, 29, 130, 22}, {170, 27, 121, 20}},
    {"Edit2", {183, 65, 130, 22}, {170, 60, 121, 20}},
    {"Edit3", {183, 137, 130, 22}, {170, 127, 121, 20}},
    {"Edit4", {183, 174, 130, 22}, {170, 162, 121, 20}},
    {"Edit5", {127, 259, 87, 23}, {118, 241, 81, 21}},
    {"Button1", {166, 214, 61, 27}, {154, 199, 57, 25}},
    {"Edit6", {291, 259, 52, 23}, {270, 241, 48, 21}},
    {"Edit7", {183, 101, 130, 22}, {170, 94, 121, 20}},
    {"Edit8", {127, 293, 87, 22}, {118, 272, 81, 20}},
    {"Edit9", {291, 293, 52, 22}, {270, 272, 48, 20}},
    {"Edit10", {127, 328, 87, 22}, {118, 305, 81, 20}},
    {"Edit11", {291, 328, 52, 22}, {270, 305, 48, 20}},
};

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
        for (const TExpectedControl& control : kExpected)
            QTest::newRow(control.name) << QString(control.name)
                                        << (density_ == 106 ? control.at106 : control.at96);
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
        QCOMPARE(form_->frameGeometry(), QRect(360, 138, 418, 415));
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
