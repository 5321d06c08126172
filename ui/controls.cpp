#include "ui/controls.h"

#include <utility>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

namespace gearspan {

void TEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        break;
    default:
        selectAll();
        break;
    }
}

TButton::TButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    // Neither default nor cancel: Enter in a field never calculates (docs/behaviour.md).
    setAutoDefault(false);
    setDefault(false);
}

void TButton::keyPressEvent(QKeyEvent* event)
{
    // QPushButton takes Enter only as an auto-default button, which would also make it
    // the window's default while it has the focus. Here Enter is simply a press of the
    // focused button; Space is QPushButton's own.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

TImage::TImage(const QImage& picture, QSize size, QWidget* parent)
    : QWidget(parent),
      // Only the part inside the control can ever show. Kept in the screen's own format,
      // it is not converted again at every paint.
      picture_(picture.copy(QRect(QPoint(0, 0), size)).convertToFormat(QImage::Format_RGB32))
{
    resize(size);
}

void TImage::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

}  // namespace gearspan
