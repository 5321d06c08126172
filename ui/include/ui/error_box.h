// The error box: a modal message box with the stop icon and a single OK button, fitted to
// the screen it opens on.
#pragma once

#include <QMessageBox>
#include <QString>

class QPlainTextEdit;
class QShowEvent;

namespace gearspan {

// The quoted text of a conversion failure's message isolated for display, by the rule of
// form/shell_rules.h with Qt's bidirectional classes:
//   "'\u202E12abc' x" → "'\u2068\u202E12abc\u2069' x"; "'12abc' x" → "'12abc' x".
QString IsolateQuotedText(const QString& message);

// A message box showing text as plain text. When the text cannot be shown whole in the
// box's label within the available area of the box's screen (too tall for it, or a run
// with no break point wider than the label), it is shown instead in a read-only,
// selectable, scrollable plain-text region that wraps at word boundaries, or anywhere
// within a longer run (anywhere at all when some run is very long), and the box is sized
// to fit that area with its OK button in sight.
// text() holds the text either way.
class TErrorBox : public QMessageBox {
public:
    TErrorBox(const QString& title, const QString& text, QWidget* parent);

    // The region the text is shown in, or null while the label shows it (decided when the
    // box is made for a text far too long for any label, otherwise when it is shown).
    QPlainTextEdit* TextRegion() const { return region_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool CannotFitLabel() const;
    bool LabelShowsAll() const;
    void ShowTextInRegion();

    QPlainTextEdit* region_ = nullptr;
};

}  // namespace gearspan
