// The main window Form1: five input fields with their captions, the OK button, and three
// result rows (k, highlighted; k − 1; k + 1), over a background photograph.
#pragma once

#include <QWidget>

#include "calc/request.h"

class QEvent;
class QLineEdit;
class QPoint;
class QRect;

namespace gearspan {

class TApplication;
class TButton;

// The density the layout was drawn at, and its window font's text height.
inline constexpr int kDesignPixelsPerInch = 106;
inline constexpr int kDesignTextHeight = 14;

// Rounds value × numerator / denominator to the nearest integer, halves away from zero.
int ScaleLength(int value, int numerator, int denominator);

// The window font's text height on a screen of the given density.
int WindowTextHeight(int pixelsPerInch);

// Where a window of the given outer rectangle opens: where it is when it lies within the
// available area of its screen, otherwise moved along each axis just far enough to lie
// within it, or to the area's left (top) edge when the window is wider (taller) than it.
// (360, 138, 418 × 415) in 1280 × 1024 → (360, 138); in 640 × 512 → (222, 97);
// in 400 × 300 → (0, 0).
QPoint FitOnScreen(const QRect& window, const QRect& available);

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // The eleven fields by what they hold. Each keeps the object name of its layout row
    // (given beside it), the window's public name that tests and tools find it by.
    struct TFields {
        QLineEdit* ToothCount = nullptr;     // Edit1
        QLineEdit* Module = nullptr;         // Edit2
        QLineEdit* HelixAngle = nullptr;     // Edit3
        QLineEdit* ProfileShift = nullptr;   // Edit4
        QLineEdit* PressureAngle = nullptr;  // Edit7
        QLineEdit* LengthK = nullptr;        // Edit5
        QLineEdit* TeethK = nullptr;         // Edit6
        QLineEdit* LengthKMinus1 = nullptr;  // Edit8
        QLineEdit* TeethKMinus1 = nullptr;   // Edit9
        QLineEdit* LengthKPlus1 = nullptr;   // Edit10
        QLineEdit* TeethKPlus1 = nullptr;    // Edit11
    };

    // Builds the window from its layout, scaled to the density of the primary screen, at
    // its stored position, or moved just enough to fit its screen's available area
    // (FitOnScreen). The button's clicks run Button1Click through the application's
    // RunHandler.
    explicit TForm1(TApplication& application);

    // Hands the five input texts to the calculation request and writes each result text
    // into its output field as it is delivered. Catches nothing: a failure leaves the
    // rows delivered so far and travels on to the caller.
    void Button1Click();

    const TFields& Fields() const { return fields_; }

protected:
    bool event(QEvent* event) override;

private:
    QLineEdit* OutputField(TResultSlot slot) const;
    void FitOuterSizeToFrame();

    TApplication& application_;
    bool outerSizeFitted_ = false;
    TFields fields_;
    TButton* okButton_ = nullptr;  // Button1
};

}  // namespace gearspan
