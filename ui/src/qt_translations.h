// Qt's own texts (the message box's standard button, the fields' context menu) in the
// desktop's language.
#pragma once

class QCoreApplication;

namespace gearspan {

// Installs Qt's translation catalogue (qtbase_<language>.qm in Qt's translations folder,
// Debian's qt6-translations-l10n) for the first of the system's user-interface languages
// that has one: on a zh_CN desktop the box's button reads "确定" and the context menu is
// Chinese; with no catalogue for the language, or for English, Qt's texts stay English.
// The window is laid out left to right whatever the language, so the application's
// layout direction is fixed to left to right rather than taken from the catalogue.
// Returns whether a catalogue was installed.
bool InstallQtTranslations(QCoreApplication& application);

}  // namespace gearspan
