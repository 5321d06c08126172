#include "ui/form1.h"

#include <algorithm>
#include <array>
#include <string>

#include <QByteArray>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QList>
#include <QPalette>
#include <QRect>
#include <QScreen>

#include "ui/application.h"
#include "ui/controls.h"
#include "ui/jpeg_picture.h"
#include "ui/song_fonts.h"

namespace gearspan {
namespace {

using TFields = TForm1::TFields;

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

// Client coordinates and size at the design density.
struct TBounds {
    int left, top, width, height;
};

struct TControlLayout {
    const char* name;
    TKind kind;
    TBounds bounds;
    const char* text = "";
    TStyle style = TStyle::fsWindow;
    QLineEdit* TFields::*field = nullptr;  // a field: the role the window knows it by
    const char* spokenName = "";           // a field: its caption's words (and row), for screen readers
    const char* description = "";          // a result field: its row, and which row is recommended
};

// In stored order: the order of painting, and for the fields and the button the tab order,
// so the pressure angle field, third from the top, is eighth in the tab order.
// Kept on purpose: keyboard users rely on this sequence (docs/behaviour.md).
// The spaces inside the captions belong to them.
constexpr std::array<TControlLayout, 24> kControls = {{
    {.name = "Image1", .kind = TKind::ckImage, .bounds = {0, 0, 409, 377}},
    {.name = "Label1", .kind = TKind::ckLabel, .bounds = {88, 32, 72, 18}, .text = "齿    数",
     .style = TStyle::fsCaption},
    {.name = "Label2", .kind = TKind::ckLabel, .bounds = {88, 69, 72, 18}, .text = "模    数",
     .style = TStyle::fsCaption},
    {.name = "Label3", .kind = TKind::ckLabel, .bounds = {88, 140, 72, 18}, .text = "螺 旋 角",
     .style = TStyle::fsCaption},
    {.name = "Label4", .kind = TKind::ckLabel, .bounds = {88, 177, 72, 18}, .text = "变位系数",
     .style = TStyle::fsCaption},
    {.name = "Label5", .kind = TKind::ckLabel, .bounds = {67, 262, 54, 18}, .text = "长  度",
     .style = TStyle::fsCaptionRedUnderlined},
    {.name = "Label6", .kind = TKind::ckLabel, .bounds = {230, 262, 54, 18}, .text = "跨齿数",
     .style = TStyle::fsCaptionRedUnderlined},
    {.name = "Label7", .kind = TKind::ckLabel, .bounds = {90, 104, 72, 18}, .text = "压 力 角",
     .style = TStyle::fsCaption},
    {.name = "Label8", .kind = TKind::ckLabel, .bounds = {67, 296, 54, 18}, .text = "长  度",
     .style = TStyle::fsCaption},
    {.name = "Label9", .kind = TKind::ckLabel, .bounds = {230, 296, 54, 18}, .text = "跨齿数",
     .style = TStyle::fsCaption},
    {.name = "Label10", .kind = TKind::ckLabel, .bounds = {67, 331, 54, 18}, .text = "长  度",
     .style = TStyle::fsCaption},
    {.name = "Label11", .kind = TKind::ckLabel, .bounds = {230, 331, 54, 18}, .text = "跨齿数",
     .style = TStyle::fsCaption},
    {.name = "Edit1", .kind = TKind::ckEdit, .bounds = {183, 29, 130, 22},
     .field = &TFields::ToothCount, .spokenName = "齿数"},
    {.name = "Edit2", .kind = TKind::ckEdit, .bounds = {183, 65, 130, 22},
     .field = &TFields::Module, .spokenName = "模数"},
    {.name = "Edit3", .kind = TKind::ckEdit, .bounds = {183, 137, 130, 22}, .text = "0",
     .field = &TFields::HelixAngle, .spokenName = "螺旋角"},
    {.name = "Edit4", .kind = TKind::ckEdit, .bounds = {183, 174, 130, 22}, .text = "0",
     .field = &TFields::ProfileShift, .spokenName = "变位系数"},
    {.name = "Edit5", .kind = TKind::ckEdit, .bounds = {127, 259, 87, 23},
     .style = TStyle::fsOutputRedOnLime, .field = &TFields::LengthK,
     .spokenName = "长度 (k)", .description = "推荐行：跨 k 个齿测量的公法线长度"},
    {.name = "Button1", .kind = TKind::ckButton, .bounds = {166, 214, 61, 27}, .text = "确  定",
     .style = TStyle::fsCaption},
    {.name = "Edit6", .kind = TKind::ckEdit, .bounds = {291, 259, 52, 23},
     .style = TStyle::fsOutputRedOnLime, .field = &TFields::TeethK,
     .spokenName = "跨齿数 (k)", .description = "推荐行：推荐的跨齿数 k"},
    {.name = "Edit7", .kind = TKind::ckEdit, .bounds = {183, 101, 130, 22}, .text = "20",
     .field = &TFields::PressureAngle, .spokenName = "压力角"},
    {.name = "Edit8", .kind = TKind::ckEdit, .bounds = {127, 293, 87, 22},
     .field = &TFields::LengthKMinus1,
     .spokenName = "长度 (k − 1)", .description = "k − 1 行：跨 k − 1 个齿测量的公法线长度；推荐行是 k 行"},
    {.name = "Edit9", .kind = TKind::ckEdit, .bounds = {291, 293, 52, 22},
     .field = &TFields::TeethKMinus1,
     .spokenName = "跨齿数 (k − 1)", .description = "k − 1 行：比推荐的跨齿数 k 少一个齿"},
    {.name = "Edit10", .kind = TKind::ckEdit, .bounds = {127, 328, 87, 22},
     .field = &TFields::LengthKPlus1,
     .spokenName = "长度 (k + 1)", .description = "k + 1 行：跨 k + 1 个齿测量的公法线长度；推荐行是 k 行"},
    {.name = "Edit11", .kind = TKind::ckEdit, .bounds = {291, 328, 52, 22},
     .field = &TFields::TeethKPlus1,
     .spokenName = "跨齿数 (k + 1)", .description = "k + 1 行：比推荐的跨齿数 k 多一个齿"},
}};

// Lengths of the layout, scaled from the design text height to the window font's.
class TLayoutScale {
public:
    explicit TLayoutScale(int textHeight) : textHeight_(textHeight) {}

    int TextHeight() const { return textHeight_; }
    int operator()(int length) const { return ScaleLength(length, textHeight_, kDesignTextHeight); }
    QRect operator()(const TBounds& bounds) const
    {
        return QRect((*this)(bounds.left), (*this)(bounds.top), (*this)(bounds.width),
                     (*this)(bounds.height));
    }

private:
    int textHeight_;
};

// Qt applies the device pixel ratio itself; the density here is the logical one.
TLayoutScale ScaleForScreen(const QScreen* screen)
{
    const int pixelsPerInch = screen ? qRound(screen->logicalDotsPerInch()) : kDesignPixelsPerInch;
    return TLayoutScale(WindowTextHeight(pixelsPerInch));
}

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

// The form is button-face coloured; labels fill their rectangle with the same colour.
void SetUpWindow(QWidget& form, const TLayoutScale& scale)
{
    form.setObjectName(QStringLiteral("Form1"));
    form.setWindowTitle(kCaption);
    form.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    form.setPalette(palette);
    form.setAutoFillBackground(true);
    form.setFont(SongFont(scale.TextHeight()));
}

QLabel* CreateLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(true);
    return label;
}

QWidget* CreateControlOfKind(const TControlLayout& layout, const TLayoutScale& scale,
                             QWidget* parent)
{
    const QString text = QString::fromUtf8(layout.text);
    switch (layout.kind) {
    case TKind::ckImage: {
        const QSize size = scale(layout.bounds).size();
        return new TImage(LoadBackground(size), size, parent);
    }
    case TKind::ckLabel:
        return CreateLabel(text, parent);
    case TKind::ckEdit: {
        // Outputs too are ordinary editable fields, on purpose (docs/behaviour.md).
        auto* edit = new TEdit(text, parent);
        edit->setAccessibleName(QString::fromUtf8(layout.spokenName));
        edit->setAccessibleDescription(QString::fromUtf8(layout.description));
        return edit;
    }
    case TKind::ckButton:
        return new TButton(text, parent);
    }
    return nullptr;
}

void ApplyStyle(QWidget& control, TStyle style, const TLayoutScale& scale)
{
    QPalette colours = control.palette();
    switch (style) {
    case TStyle::fsWindow:
        return;
    case TStyle::fsCaption:
        control.setFont(SongFont(scale(kCaptionFontHeight)));
        return;
    case TStyle::fsCaptionRedUnderlined: {
        QFont font = SongFont(scale(kCaptionFontHeight));
        font.setUnderline(true);
        control.setFont(font);
        colours.setColor(QPalette::WindowText, Qt::red);
        break;
    }
    case TStyle::fsOutputRedOnLime:
        control.setFont(SongFont(scale(kOutputFontHeight)));
        colours.setColor(QPalette::Text, Qt::red);
        colours.setColor(QPalette::Base, Qt::green);  // Qt::green is #00ff00, lime
        break;
    }
    control.setPalette(colours);
}

// A label is sized to its text. The stored sizes are those of the designed face; a
// substitute face that needs more room (AR PL UMing is as wide but two pixels taller, its
// underline below the 18th row) gets it, so nothing is clipped.
void FitLabelToText(QLabel& label)
{
    const QSize textSize = QFontMetrics(label.font()).size(Qt::TextSingleLine, label.text());
    label.resize(label.size().expandedTo(textSize));
}

// One control of the layout, placed, styled and sized.
QWidget* CreateControl(const TControlLayout& layout, const TLayoutScale& scale, QWidget* parent)
{
    QWidget* control = CreateControlOfKind(layout, scale, parent);
    control->setObjectName(QString::fromUtf8(layout.name));
    control->setGeometry(scale(layout.bounds));
    ApplyStyle(*control, layout.style, scale);
    if (auto* label = qobject_cast<QLabel*>(control))
        FitLabelToText(*label);
    return control;
}

// The stored position, or the nearest one at which the window lies within the available
// area of the screen the stored position is on.
QPoint OpeningPosition(const QWidget& form)
{
    const QRect stored(kLeft, kTop, kOuterWidth, kOuterHeight);
    const QScreen* screen = QGuiApplication::screenAt(stored.topLeft());
    if (!screen)
        screen = form.screen();
    return screen ? FitOnScreen(stored, screen->availableGeometry()) : stored.topLeft();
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

QPoint FitOnScreen(const QRect& window, const QRect& available)
{
    // Along one axis: the right (bottom) edge pulled in first, then the left (top) edge,
    // which wins when the window is the larger.
    const auto fit = [](int start, int length, int areaStart, int areaLength) {
        return std::max(areaStart, std::min(start, areaStart + areaLength - length));
    };
    return QPoint(fit(window.left(), window.width(), available.left(), available.width()),
                  fit(window.top(), window.height(), available.top(), available.height()));
}

TForm1::TForm1(TApplication& application) : QWidget(nullptr), application_(application)
{
    const TLayoutScale scale = ScaleForScreen(screen());
    SetUpWindow(*this, scale);
    QList<QWidget*> tabOrder;
    for (const TControlLayout& layout : kControls) {
        QWidget* control = CreateControl(layout, scale, this);
        if (layout.field)
            fields_.*layout.field = static_cast<QLineEdit*>(control);
        if (layout.kind == TKind::ckButton)
            okButton_ = static_cast<TButton*>(control);
        if (control->focusPolicy() & Qt::TabFocus)
            tabOrder.append(control);
    }
    // The fields and the button take the focus in their stored order.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(okButton_, &QPushButton::clicked, this,
            [this] { application_.RunHandler([this] { Button1Click(); }); });

    // The stored position and outer size hold at every density, as long as the window
    // fits the screen there.
    move(OpeningPosition(*this));
    resize(kOuterWidth, kOuterHeight);
}

void TForm1::Button1Click()
{
    const TRequestTexts texts{
        .ToothCountText = fields_.ToothCount->text().toStdString(),
        .ModuleText = fields_.Module->text().toStdString(),
        .HelixAngleText = fields_.HelixAngle->text().toStdString(),
        .ProfileShiftText = fields_.ProfileShift->text().toStdString(),
        .PressureAngleText = fields_.PressureAngle->text().toStdString(),
    };
    RunCalculationRequest(
        texts,
        [this](TResultSlot slot, const std::string& text) {
            QLineEdit* field = OutputField(slot);
            field->setText(QString::fromStdString(text));
            // A text longer than the field shows from its first digit, not its last.
            field->setCursorPosition(0);
        },
        SystemFormatSettings());
}

QLineEdit* TForm1::OutputField(TResultSlot slot) const
{
    switch (slot) {
    case TResultSlot::rsLengthK: return fields_.LengthK;
    case TResultSlot::rsTeethK: return fields_.TeethK;
    case TResultSlot::rsLengthKMinus1: return fields_.LengthKMinus1;
    case TResultSlot::rsTeethKMinus1: return fields_.TeethKMinus1;
    case TResultSlot::rsLengthKPlus1: return fields_.LengthKPlus1;
    case TResultSlot::rsTeethKPlus1: return fields_.TeethKPlus1;
    }
    return fields_.LengthK;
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
