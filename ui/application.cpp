#include "ui/application.h"

#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QLocale>

#include "calc/failures.h"
#include "ui/error_box.h"
#include "ui/icon_pixels.h"
#include "ui/qt_translations.h"
#include "ui/song_fonts.h"

// The picture and the icon are compiled into this library; the call must stand outside
// any namespace.
static void InitResources()
{
    Q_INIT_RESOURCE(gearspan);
}

namespace gearspan {

namespace {

// The icon's pixels, made from resources/gearspan-32.png at build time. Reading the PNG
// here would cost libpng and zlib, and QImageReader lists and reads the metadata of every
// image format plugin installed before it reads anything, whatever format it is told.
QImage IconImage()
{
    return QImage(reinterpret_cast<const uchar*>(kIconPixels), kIconWidth, kIconHeight,
                  QImage::Format_ARGB32);
}

}  // namespace

QString TitleFromFileName(const QString& filePath)
{
    // CALC.EXE gives "Calc": the program has always titled itself so (docs/behaviour.md).
    QString name = QFileInfo(filePath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    // The first character keeps its case; it may be a surrogate pair.
    const qsizetype firstLength = name.front().isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(firstLength) + name.mid(firstLength).toLower();
}

QString AddFullStop(const QString& message)
{
    // A comparison of codes, not of punctuation, kept as it always was (docs/behaviour.md).
    if (message.isEmpty())
        return message;
    // Compare code points, not UTF-16 units: a character outside the basic plane ends
    // in a low surrogate, whose unit value alone would say the same but only by luck.
    const QList<uint> codePoints = message.toUcs4();
    if (!codePoints.isEmpty() && codePoints.back() > uint(U'.'))
        return message + QLatin1Char('.');
    return message;
}

TFormatSettings SystemFormatSettings()
{
    TFormatSettings settings;
    const QList<uint> separator = QLocale::system().decimalPoint().toUcs4();
    if (!separator.isEmpty())
        settings.DecimalSeparator = char32_t(separator.front());
    return settings;
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    QString filePath = applicationFilePath();
    if (filePath.isEmpty() && argc > 0)
        filePath = QString::fromLocal8Bit(argv[0]);
    title_ = TitleFromFileName(filePath);
    InitResources();
    // No application display name is set: Qt would append it to every window caption.
    setWindowIcon(QIcon(QPixmap::fromImage(IconImage())));
    songFaces_ = InstallSongSubstitutes();
    InstallQtTranslations(*this);
}

void TApplication::RunHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        ShowError(std::current_exception());
    }
}

void TApplication::ShowError(const std::exception& failure)
{
    // The system's own failures keep their whole message, even a typed NUL that what()
    // would stop at.
    const auto* own = dynamic_cast<const Exception*>(&failure);
    ShowMessage(own ? QString::fromStdString(own->Message()) : QString::fromUtf8(failure.what()),
                dynamic_cast<const EConvertError*>(&failure) != nullptr);
}

void TApplication::ShowError(const std::exception_ptr& failure)
{
    if (!failure)
        return;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& standard) {
        ShowError(standard);
    } catch (...) {
        ShowMessage(kUnknownFailureMessage, false);
    }
}

void TApplication::ShowMessage(const QString& message, bool quotesTypedText)
{
    const QString text = AddFullStop(message);
    TErrorBox box(title_, quotesTypedText ? IsolateQuotedText(text) : text, activeWindow());
    box.exec();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowError(std::current_exception());
    }
    return false;
}

}  // namespace gearspan
