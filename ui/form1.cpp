#include "ui/form1.h"

#include <array>
#include <string>

#include <QByteArray>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QScreen>

#include "ui/application.h"
#include "ui/controls.h"
#include "ui/jpeg_picture.h"
#include "ui/song_fonts.h"

namespace gearspan {
namespace {

// The window as laid out at 106 pixels per inch.
const QString kCaption = QStringLiteral("公法线长度计算");
constexpr int kLeft = 360;
constexpr int kTop = 138;
constexpr int kOuterWidth = 418;
constexpr int kOuterHeight = 415;
constexpr int kCaptionFontHeight = 18;
constexpr int kOutputFontHeight = 15;

enum class TKind { ckImage, ckLabel, ckEdit, ckButton };

// A control's own font and colours; fsWindow means it shows the window font as it is.
enum class TStyle {
    fsWindow,
    fsCaption,           // 18 px, window-text colour
    fsCaptionRedUnderlined,
    fsOutputRedOnLime,   // 15 px, red text on lime
};

struct TControlLayout {
    const char* name;
    TKind kind;
    int left, top, width, height;
    const char* text;
    TStyle style;
    const char* spokenName;  // what a screen reader says for a field: its caption's words
};

// In stored order: the order of painting, and for the fields and the button the tab order.
// The spaces inside the captions belong to them.
constexpr std::array<TControlLayout, 24> kControls = {{
    {"Image1", TKind::ckImage, 0, 0, 409, 377, "", TStyle::fsWindow, ""},
    {"Label1", TKind::ckLabel, 88, 32, 72, 18, "齿    数", TStyle::fsCaption, ""},
    {"Label2", TKind::ckLabel, 88, 69, 72, 18, "模    数", TStyle::fsCaption, ""},
    {"Label3", TKind::ckLabel, 88, 140, 72, 18, "螺 旋 角", TStyle::fsCaption, ""},
    {"Label4", TKind::ckLabel, 88, 177, 72, 18, "变位系数", TStyle::fsCaption, ""},
    {"Label5", TKind::ckLabel, 67, 262, 54, 18, "长  度", TStyle::fsCaptionRedUnderlined, ""},
    {"Label6", TKind::ckLabel, 230, 262, 54, 18, "跨齿数", TStyle::fsCaptionRedUnderlined, ""},
    {"Label7", TKind::ckLabel, 90, 104, 72, 18, "压 力 角", TStyle::fsCaption, ""},
    {"Label8", TKind::ckLabel, 67, 296, 54, 18, "长  度", TStyle::fsCaption, ""},
    {"Label9", TKind::ckLabel, 230, 296, 54, 18, "跨齿数", TStyle::fsCaption, ""},
    {"Label10", TKind::ckLabel, 67, 331, 54, 18, "长  度", TStyle::fsCaption, ""},
    {"Label11", TKind::ckLabel, 230, 331, 54, 18, "跨齿数", TStyle::fsCaption, ""},
    {"Edit1", TKind::ckEdit, 183, 29, 130, 22, "", TStyle::fsWindow, "齿数"},
    {"Edit2", TKind::ckEdit, 183, 65, 130, 22, "", TStyle::fsWindow, "模数"},
    {"Edit3", TKind::ckEdit, 183, 137, 130, 22, "0", TStyle::fsWindow, "螺旋角"},
    {"Edit4", TKind::ckEdit, 183, 174, 130, 22, "0", TStyle::fsWindow, "变位系数"},
    {"Edit5", TKind::ckEdit, 127, 259, 87, 23, "", TStyle::fsOutputRedOnLime, "长度"},
    {"Button1", TKind::ckButton, 166, 214, 61, 27, "确  定", TStyle::fsCaption, ""},
    {"Edit6", TKind::ckEdit, 291, 259, 52, 23, "", TStyle::fsOutputRedOnLime, "跨齿数"},
    {"Edit7", TKind::ckEdit, 183, 101, 130, 22, "20", TStyle::fsWindow, "压力角"},
    {"Edit8", TKind::ckEdit, 127, 293, 87, 22, "", TStyle::fsWindow, "长度"},
    {"Edit9", TKind::ckEdit, 291, 293, 52, 22, "", TStyle::fsWindow, "跨齿数"},
    {"Edit10", TKind::ckEdit, 127, 328, 87, 22, "", TStyle::fsWindow, "长度"},
    {"Edit11", TKind::ckEdit, 291, 328, 52, 22, "", TStyle::fsWindow, "跨齿数"},
}};

QFont SongFont(int pixelHeight)
{
    QFont font(kSongFace);
    font.setPixelSize(pixelHeight);
    return font;
}

// Only the top-left part the picture control shows is decoded, read in place from the
// compiled-in resource where it is stored uncompressed (a JPEG always is).
QImage LoadBackground(const QSize& shown)
{
    QFile file(QStringLiteral(":/gearspan/background.jpg"));
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    if (const uchar* data = file.map(0, file.size()))
        return DecodeJpegTopLeft(QByteArray::fromRawData(reinterpret_cast<const char*>(data), file.size()), shown);
    return DecodeJpegTopLeft(file.readAll(), shown);
}

}  // namespace

int ScaleLength(int value, int numerator, int denominator)
{
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : -((-product + half) / denominator));
}

int WindowTextHeight(int pixelsPerInch)
{
    return ScaleLength(kDesignTextHeight, pixelsPerInch, kDesignPixelsPerInch);
}

TForm1::TForm1(TApplication& application) : QWidget(nullptr), application_(application)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    // Qt applies the device pixel ratio itself; the density here is the logical one.
    const QScreen* screen = this->screen();
    const int pixelsPerInch = screen ? qRound(screen->logicalDotsPerInch()) : kDesignPixelsPerInch;
    const int textHeight = WindowTextHeight(pixelsPerInch);
    const auto scale = [textHeight](int length) {
        return ScaleLength(length, textHeight, kDesignTextHeight);
    };

    // The form is button-face coloured; labels fill their rectangle with the same colour.
    QPalette formPalette = palette();
    formPalette.setColor(QPalette::Window, formPalette.color(QPalette::Button));
    setPalette(formPalette);
    setAutoFillBackground(true);
    setFont(SongFont(textHeight));

    for (const TControlLayout& layout : kControls) {
        const QString text = QString::fromUtf8(layout.text);
        QWidget* control = nullptr;
        switch (layout.kind) {
        case TKind::ckImage: {
            const QSize size(scale(layout.width), scale(layout.height));
            control = Image1 = new TImage(LoadBackground(size), size, this);
            break;
        }
        case TKind::ckLabel: {
            auto* label = new QLabel(text, this);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setTextFormat(Qt::PlainText);
            label->setAutoFillBackground(true);
            control = label;
            break;
        }
        case TKind::ckEdit: {
            auto* edit = new TEdit(text, this);
            edit->setAccessibleName(QString::fromUtf8(layout.spokenName));
            control = edit;
            break;
        }
        case TKind::ckButton:
            control = Button1 = new TButton(text, this);
            break;
        }
        control->setObjectName(QString::fromUtf8(layout.name));
        control->setGeometry(scale(layout.left), scale(layout.top), scale(layout.width),
                             scale(layout.height));

        QPalette colours = control->palette();
        bool ownColours = true;
        switch (layout.style) {
        case TStyle::fsWindow:
            ownColours = false;
            break;
        case TStyle::fsCaption:
            control->setFont(SongFont(scale(kCaptionFontHeight)));
            ownColours = false;
            break;
        case TStyle::fsCaptionRedUnderlined: {
            QFont font = SongFont(scale(kCaptionFontHeight));
            font.setUnderline(true);
            control->setFont(font);
            colours.setColor(QPalette::WindowText, Qt::red);
            break;
        }
        case TStyle::fsOutputRedOnLime:
            control->setFont(SongFont(scale(kOutputFontHeight)));
            colours.setColor(QPalette::Text, Qt::red);
            colours.setColor(QPalette::Base, Qt::green);  // Qt::green is #00ff00, lime
            break;
        }
        if (ownColours)
            control->setPalette(colours);

        // A label is sized to its text. The stored sizes are those of the designed face;
        // a substitute face that needs more room (AR PL UMing is as wide but two pixels
        // taller, its underline below the 18th row) gets it, so nothing is clipped.
        if (auto* label = qobject_cast<QLabel*>(control)) {
            const QSize textSize = QFontMetrics(label->font()).size(Qt::TextSingleLine, text);
            label->resize(label->size().expandedTo(textSize));
        }
    }

    const auto edit = [this](const char* name) { return findChild<QLineEdit*>(QString::fromUtf8(name)); };
    Edit1 = edit("Edit1");
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    Edit4 = edit("Edit4");
    Edit5 = edit("Edit5");
    Edit6 = edit("Edit6");
    Edit7 = edit("Edit7");
    Edit8 = edit("Edit8");
    Edit9 = edit("Edit9");
    Edit10 = edit("Edit10");
    Edit11 = edit("Edit11");

    // The pressure angle field, third from the top, is eighth in the tab order.
    const std::array<QWidget*, 12> tabOrder = {Edit1, Edit2, Edit3, Edit4, Edit5, Button1,
                                               Edit6, Edit7, Edit8, Edit9, Edit10, Edit11};
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(Button1, &QPushButton::clicked, this,
            [this] { application_.RunHandler([this] { Button1Click(); }); });

    // The stored position and outer size hold at every density.
    move(kLeft, kTop);
    resize(kOuterWidth, kOuterHeight);
}

void TForm1::Button1Click()
{
    const TRequestTexts texts{Edit1->text().toStdString(), Edit2->text().toStdString(),
                              Edit3->text().toStdString(), Edit4->text().toStdString(),
                              Edit7->text().toStdString()};
    RunCalculationRequest(
        texts,
        [this](TResultSlot slot, const std::string& text) {
            OutputField(slot)->setText(QString::fromStdString(text));
        },
        SystemFormatSettings());
}

QLineEdit* TForm1::OutputField(TResultSlot slot) const
{
    switch (slot) {
    case TResultSlot::rsLengthK: return Edit5;
    case TResultSlot::rsTeethK: return Edit6;
    case TResultSlot::rsLengthKMinus1: return Edit8;
    case TResultSlot::rsTeethKMinus1: return Edit9;
    case TResultSlot::rsLengthKPlus1: return Edit10;
    case TResultSlot::rsTeethKPlus1: return Edit11;
    }
    return Edit5;
}

bool TForm1::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (!outerSizeFitted_ && (event->type() == QEvent::Move || event->type() == QEvent::Show))
        FitOuterSizeToFrame();
    return handled;
}

// The stored size is the outer one, frame included. Without a window manager there is no
// frame; with one, its extents are known only once the window has been framed, so the
// client area is shrunk then, once.
void TForm1::FitOuterSizeToFrame()
{
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.width() <= 0 && frame.height() <= 0)
        return;
    outerSizeFitted_ = true;
    resize(kOuterWidth - frame.width(), kOuterHeight - frame.height());
}

}  // namespace gearspan
