// The application shell: start-up settings, the application title and icon, the one place
// that runs an event handler and reports the failure that escapes it.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include <QApplication>
#include <QString>
#include <QStringList>

#include "calc/number_text.h"

namespace gearspan {

// The title an executable file gives the application: its name without the directory,
// cut at the first ".", every character after the first in lower case.
// "/usr/bin/gearspan" → "gearspan"; "CALC.EXE" → "Calc"; ".hidden" → "".
QString TitleFromFileName(const QString& filePath);

// The error box text for a failure message: a "." is appended when the message is not
// empty and its last character's code point is greater than that of ".".
// "abc" → "abc."; "a." → "a."; "a-" → "a-"; "" → "".
QString AddFullStop(const QString& message);

// The decimal separator of the system locale, read afresh on every call so a change of
// the regional settings while the program runs takes effect at the next calculation.
TFormatSettings SystemFormatSettings();

// The message reported for a thrown object that is not a standard exception.
inline const QString kUnknownFailureMessage = QStringLiteral("未知错误");

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    // Taken from the executable's file name (TitleFromFileName); the caption of error boxes.
    const QString& Title() const { return title_; }

    // The installed faces that stand in for "宋体", best first (InstallSongSubstitutes);
    // empty when the machine has none, and the window's Chinese texts then show as boxes.
    const QStringList& SongFaces() const { return songFaces_; }

    // Runs one event handler. Whatever escapes it, a standard exception or any other
    // thrown object, is reported with ShowError and goes no further, so nothing unwinds
    // through Qt's frames.
    void RunHandler(const std::function<void()>& handler);

    // A modal error box: the message with its full stop as plain text, the title as
    // caption, the stop icon, one OK button. Returns when the box is closed. A message too
    // long for the screen is shown whole in a scrollable region of the box (TErrorBox);
    // the quoted text of a conversion failure is isolated for display (IsolateQuotedText).
    void ShowError(const std::exception& failure);

    // The same for any thrown object: one that is no standard exception carries no
    // message, and is reported as kUnknownFailureMessage. A null pointer shows nothing.
    void ShowError(const std::exception_ptr& failure);

    // A last net only: handlers are run through RunHandler.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    void ShowMessage(const QString& message, bool quotesTypedText);

    QString title_;
    QStringList songFaces_;
};

}  // namespace gearspan
