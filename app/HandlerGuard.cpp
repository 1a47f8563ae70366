/*
 * runHandler runs a callback and hands any exception it throws to showEscapedError.
 * showEscapedError turns the exception into text and shows it in an error box, or prints it when
 * there is no application.
 */
#include "HandlerGuard.h"

#include "AppMessageBox.h"
#include "SettingsStore.h"
#include "platform/MessageBox.h"
#include "platform/SettingsKey.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace app {

namespace {

QString errorText(std::exception_ptr error)
{
    try {
        // Rethrown only so that the catch clauses below can tell its type.
        std::rethrow_exception(error);
    } catch (const platform::SettingsError& e) {
        // A file that cannot be written is named, with what to do about it.
        QString text = QString::fromUtf8(e.what());
        if (!e.reason().isEmpty())
            text += QLatin1Char('\n') + settingsFileTrouble(e.reason());
        return text;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // An exception that is not a std::exception gives empty text.
        return {};
    }
}

} // namespace

void showEscapedError(std::exception_ptr error)
{
    const QString text = errorText(error);
    // Without a QApplication no box can be shown.
    if (qApp == nullptr) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return;
    }
    platform::showMessageBox(QApplication::activeWindow(), applicationTitle(), text, platform::kBoxIconError);
}

void runHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        showEscapedError(std::current_exception());
    }
}

} // namespace app
