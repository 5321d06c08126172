// The three kinds of control the window is built from besides plain labels.
#pragma once

#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class QContextMenuEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

namespace gearspan {

// A single-line field with no length limit. It selects all its text when it takes the
// focus, except when the focus comes back with the window or after a context menu, which
// leave the selection as it was. (A left click then places the caret where it lands, as
// QLineEdit's own press does; a right click keeps everything selected for the menu.)
// A paste of several lines, from the keyboard, the context menu or the middle button,
// inserts the first line only, up to its first line break, as single-line fields on the
// desktop do; Undo takes the paste back alone, as after QLineEdit's own.
class TEdit : public QLineEdit {
public:
    TEdit(const QString& text, QWidget* parent);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void PasteFirstLine(QClipboard::Mode mode);
    void CloseUndoStep();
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
