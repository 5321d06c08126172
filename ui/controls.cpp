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

TImage::TImage(QImage picture, QWidget* parent) : QWidget(parent), picture_(std::move(picture))
{
}

void TImage::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

}  // namespace gearspan
