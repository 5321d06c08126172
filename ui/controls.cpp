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

namespace {

// Only the part inside the control can ever show. Kept in the screen's own format, it is
// not converted again at every paint. A picture that is that already is shared as it is.
QImage ShownPart(const QImage& picture, QSize size)
{
    if (picture.size() == size && picture.format() == QImage::Format_RGB32)
        return picture;
    return picture.copy(QRect(QPoint(0, 0), size)).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TImage::TImage(const QImage& picture, QSize size, QWidget* parent)
    : QWidget(parent), picture_(ShownPart(picture, size))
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
