// The application shell: title rule, full-stop rule, the handler boundary and its error
// box, the floating-point environment, density arithmetic.
#include <string_view>
#include <stdexcept>

#include <QEvent>
#include <QTest>

#include "calc/failures.h"
#include "ui_test_support.h"

using namespace gearspan;
using namespace gearspan::testing;

namespace {

// An object whose event handler fails, to reach the shell's last net in notify(): with a
// standard exception for QEvent::User, with a thrown int for the next event type.
class TFailingReceiver : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("escaped a handler");
        if (event->type() == QEvent::User + 1)
            throw 42;
        return QObject::event(event);
    }
};

}  // namespace

class ShellTest : public QObject {
    Q_OBJECT

private slots:
    void title_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("installed program") << "/usr/bin/gearspan" << "gearspan";
        QTest::newRow("upper case with extension") << "CALC.EXE" << "Calc";
        QTest::newRow("first kept, rest lowered") << "/opt/GearSpan" << "Gearspan";
        QTest::newRow("cut at the first dot") << "./build/gear.span.bin" << "gear";
        QTest::newRow("lower-case first stays") << "aBC" << "abc";
        QTest::newRow("only an extension") << "/tmp/.hidden" << "";
        QTest::newRow("non-ASCII") << QString::fromUtf8("/x/ÄÖÜ.EXE") << QString::fromUtf8("Äöü");
        QTest::newRow("first outside the BMP") << QString::fromUtf8("𝐀BC") << QString::fromUtf8("𝐀bc");
        QTest::newRow("directory dots ignored") << "/a.b/C.D" << "C";
    }

    void title()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(TitleFromFileName(path), title);
    }

    void fullStop_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("Chinese last") << QString::fromUtf8("浮点指针溢出") << QString::fromUtf8("浮点指针溢出.");
        QTest::newRow("letter") << "abc" << "abc.";
        QTest::newRow("slash, just above the dot") << "a/" << "a/.";
        QTest::newRow("dot itself") << "a." << "a.";
        QTest::newRow("hyphen, just below") << "a-" << "a-";
        QTest::newRow("space") << "a " << "a ";
        QTest::newRow("quote") << "'x'" << "'x'";
        QTest::newRow("outside the BMP") << QString::fromUtf8("a😀") << QString::fromUtf8("a😀.");
    }

    void fullStop()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(AddFullStop(message), shown);
    }

    void runHandlerReports_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("system failure") << 0 << QStringLiteral("浮点指针被 0 除.");
        QTest::newRow("other std::exception") << 1 << QStringLiteral("vector too long.");
        QTest::newRow("nothing thrown") << 2 << QString();
        // A NUL pasted into a field is part of the quoted text, not its end.
        QTest::newRow("text with a NUL")
            << 3 << QString::fromStdString(std::string("'1\0" "2' is 不是一个有效的浮点值.", 40));
        // Nothing unwinds through Qt's frames, whatever is thrown.
        QTest::newRow("not a standard exception") << 4 << QStringLiteral("未知错误.");
    }

    void runHandlerReports()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        bool ranToEnd = false;
        const TSeenBox box = CloseBoxesDuring([&] {
            App().RunHandler([&] {
                if (kind == 0)
                    throw EZeroDivide();
                if (kind == 1)
                    throw std::length_error("vector too long");
                if (kind == 3)
                    throw EConvertError::InvalidFloat(std::string_view("1\0" "2", 3));
                if (kind == 4)
                    throw "a C string";
                ranToEnd = true;
            });
        });
        QCOMPARE(box.count, text.isEmpty() ? 0 : 1);
        QCOMPARE(ranToEnd, text.isEmpty());
        if (!text.isEmpty()) {
            QCOMPARE(box.text, text);
            QCOMPARE(box.title, QStringLiteral("ui_shell_tests"));
            QCOMPARE(box.icon, QMessageBox::Critical);
            QCOMPARE(box.buttonCount, 1);
            QCOMPARE(box.format, Qt::PlainText);
        }
    }

    void notifyIsTheLastNet_data()
    {
        QTest::addColumn<int>("eventType");
        QTest::addColumn<QString>("text");
        QTest::newRow("standard exception") << int(QEvent::User) << QStringLiteral("escaped a handler.");
        QTest::newRow("thrown int") << int(QEvent::User + 1) << QStringLiteral("未知错误.");
    }

    void notifyIsTheLastNet()
    {
        QFETCH(int, eventType);
        QFETCH(QString, text);
        TFailingReceiver receiver;
        const TSeenBox box = CloseBoxesDuring([&receiver, eventType] {
            QEvent event{QEvent::Type(eventType)};
            QCoreApplication::sendEvent(&receiver, &event);
        });
        QCOMPARE(box.count, 1);
        QCOMPARE(box.text, text);
        QCOMPARE(box.icon, QMessageBox::Critical);
    }

    void systemSeparatorUnderCLocale()
    {
        QCOMPARE(SystemFormatSettings().DecimalSeparator, U'.');
    }

    void scaleLength_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<int>("scaled");
        QTest::newRow("exact") << 28 << 13 << 14 << 26;
        QTest::newRow("below half") << 18 << 13 << 14 << 17;  // 16.71
        QTest::newRow("just below half") << 15 << 13 << 14 << 14;  // 13.93
        QTest::newRow("half rounds up") << 7 << 1 << 2 << 4;
        QTest::newRow("negative half rounds away") << -7 << 1 << 2 << -4;
        QTest::newRow("zero") << 0 << 13 << 14 << 0;
        QTest::newRow("no overflow in the product") << 2000000000 << 3 << 4 << 1500000000;
    }

    void scaleLength()
    {
        QFETCH(int, value);
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        QFETCH(int, scaled);
        QCOMPARE(ScaleLength(value, numerator, denominator), scaled);
    }

    void fitOnScreen_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("place");
        const QRect stored(360, 138, 418, 415);
        QTest::newRow("fits: stays") << stored << QRect(0, 0, 1280, 1024) << QPoint(360, 138);
        QTest::newRow("fits exactly") << stored << QRect(0, 0, 778, 553) << QPoint(360, 138);
        QTest::newRow("one pixel over, both ways") << stored << QRect(0, 0, 777, 552) << QPoint(359, 137);
        QTest::newRow("half the screen (scale 2)") << stored << QRect(0, 0, 640, 512) << QPoint(222, 97);
        QTest::newRow("smaller than the window") << stored << QRect(0, 0, 400, 300) << QPoint(0, 0);
        QTest::newRow("narrower only") << stored << QRect(0, 0, 400, 1024) << QPoint(0, 138);
        QTest::newRow("panel above the stored top") << stored << QRect(0, 150, 1280, 874) << QPoint(360, 150);
        QTest::newRow("second screen to the right") << stored << QRect(1280, 0, 1920, 1080) << QPoint(1280, 138);
    }

    void fitOnScreen()
    {
        QFETCH(QRect, window);
        QFETCH(QRect, available);
        QFETCH(QPoint, place);
        QCOMPARE(FitOnScreen(window, available), place);
    }

    void windowTextHeight()
    {
        QCOMPARE(WindowTextHeight(106), 14);
        QCOMPARE(WindowTextHeight(96), 13);   // 12.68
        QCOMPARE(WindowTextHeight(120), 16);  // 15.85
        QCOMPARE(WindowTextHeight(144), 19);  // 19.02
        QCOMPARE(WindowTextHeight(192), 25);  // 25.36
    }
};

GEARSPAN_UI_TEST_MAIN(ShellTest)
#include "shell_test.moc"
