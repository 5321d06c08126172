// The three kinds of control the window is built from besides plain labels.
#pragma once

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class QFocusEvent;
class QKeyEvent;
class QPaintEvent;

namespace gearspan {

// A single-line field that selects all its text when it takes the focus from the keyboard
// or the program. A mouse click places the caret where it lands instead, and the focus
// coming back with the window or after a context menu leaves the selection as it was.
class TEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// A push button that is neither default nor cancel button: Enter and Space press it only
// while it has the focus.
class TButton : public QPushButton {
public:
    explicit TButton(const QString& text, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A picture drawn at its natural size from the top-left corner, clipped to the control,
// whose size is fixed when it is made.
class TImage : public QWidget {
public:
    TImage(const QImage& picture, QSize size, QWidget* parent);

    // What the control draws: the part of the picture inside it, in the screen's format.
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

}  // namespace gearspan
