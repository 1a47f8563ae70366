/*
 * Holds the application title in one function-local static, which every message box puts before
 * its caption; setApplicationTitle replaces it and resetApplicationTitle restores the initial
 * text.
 */
#include "AppMessageBox.h"

#include "platform/MessageBox.h"

#include <QWidget>

namespace app {

namespace {

constexpr char kInitialTitle[] = "Configurator";

QString& title()
{
    static QString text = QString::fromLatin1(kInitialTitle);
    return text;
}

} // namespace

QString applicationTitle()
{
    return title();
}

void setApplicationTitle(const QString& text)
{
    title() = text;
}

void resetApplicationTitle()
{
    title() = QString::fromLatin1(kInitialTitle);
}

int AppMessageBox(QWidget* owner, const QString& caption, const QString& text, unsigned flags)
{
    // With the initial title, the caption "Error..." gives the box title "Configurator -
    // Error...".
    return platform::showMessageBox(owner, applicationTitle() + QStringLiteral(" - ") + caption, text, flags);
}

} // namespace app
