// What a screen reader says for the window's result fields.
#pragma once

class QWidget;

namespace gearspan {

// Gives each of the six result fields of Form1 (found by object name, Edit5 … Edit11) an
// accessible name that says its row, "长度 (k)" … "跨齿数 (k + 1)", and a description that
// says what the row holds and that row k is the recommended count. The captions alone
// cannot tell the rows apart: three read "长  度" and three "跨齿数".
void DescribeResultFields(QWidget& form);

}  // namespace gearspan
