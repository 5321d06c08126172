// The main window Form1: five input fields with their captions, the OK button, and three
// result rows (k, highlighted; k − 1; k + 1), over a background photograph.
#pragma once

#include <QWidget>

#include "calc/request.h"

class QEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gearspan {

class TApplication;
class TImage;

// The density the layout was drawn at, and its window font's text height.
inline constexpr int kDesignPixelsPerInch = 106;
inline constexpr int kDesignTextHeight = 14;

// Rounds value × numerator / denominator to the nearest integer, halves away from zero.
int ScaleLength(int value, int numerator, int denominator);

// The window font's text height on a screen of the given density.
int WindowTextHeight(int pixelsPerInch);

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Builds the window from its layout, scaled to the density of the primary screen. The
    // button's clicks run Button1Click through the application's RunHandler.
    explicit TForm1(TApplication& application);

    // Hands the five input texts to the calculation request and writes each result text
    // into its output field as it is delivered. Catches nothing: a failure leaves the
    // rows delivered so far and travels on to the caller.
    void Button1Click();

protected:
    bool event(QEvent* event) override;

private:
    QLineEdit* OutputField(TResultSlot slot) const;
    void FitOuterSizeToFrame();

    TApplication& application_;
    bool outerSizeFitted_ = false;

    TImage* Image1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QPushButton* Button1 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit8 = nullptr;
    QLineEdit* Edit9 = nullptr;
    QLineEdit* Edit10 = nullptr;
    QLineEdit* Edit11 = nullptr;
};

}  // namespace gearspan
